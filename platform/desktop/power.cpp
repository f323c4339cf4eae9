/*
 * Carries out a power action through logind's Manager on the system bus. TLogindPower checks the
 * bus and the Manager, asks the matching Can method, and calls the action only on "yes" or
 * "challenge". Each refusal goes through Fail, which stores the reason when error is given.
 */
#include "platform/desktop/power.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace nv::desktop {

QString LogindMethod(TPowerAction action) {
  switch (action) {
    case TPowerAction::PowerOff: return QStringLiteral("PowerOff");
    case TPowerAction::Hibernate: return QStringLiteral("Hibernate");
    case TPowerAction::Suspend: return QStringLiteral("Suspend");
  }
  return {};
}

namespace {

class TLogindPower : public IPowerControl {
 public:
  bool Request(TPowerAction action, QString* error) override {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return Fail(error, QStringLiteral("the system bus cannot be reached"));
    QDBusInterface m(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                     QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!m.isValid()) return Fail(error, QStringLiteral("the login manager is not running"));
    const QString method = LogindMethod(action);
    // Can plus the method name, as in CanHibernate; the reply is a string.
    QDBusReply<QString> can = m.call(QStringLiteral("Can") + method);
    if (!can.isValid()) return Fail(error, can.error().message());
    // Any other answer, such as "no", is refused with the answer quoted in the message.
    if (can.value() != QLatin1String("yes") && can.value() != QLatin1String("challenge"))
      return Fail(error, QStringLiteral("the login manager does not allow %1 (%2)").arg(method, can.value()));
    // interactive = true: the user may be asked to authorise it; never forced.
    QDBusReply<void> r = m.call(method, true);
    if (!r.isValid()) return Fail(error, r.error().message());
    return true;
  }

 private:
  // Returns false so callers can hand its result straight back.
  static bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
  }
};

}  // namespace

std::unique_ptr<IPowerControl> MakeLogindPowerControl() { return std::make_unique<TLogindPower>(); }

}  // namespace nv::desktop
