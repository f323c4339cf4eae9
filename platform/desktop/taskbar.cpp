/*
 * Sends taskbar progress as Unity launcher-entry Update signals on the session bus.
 * TTaskbarProgress keeps the last shown state and turns SetState and SetValue into property maps
 * for its ILauncherSink. Without a sink it still tracks the state but sends nothing.
 * MakeSessionBusLauncher gives no sink when the session bus is not connected.
 */
#include "platform/desktop/taskbar.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <algorithm>

#include "platform/base/crc32.h"

namespace nv::desktop {

namespace {

class TSessionBusLauncher : public ILauncherSink {
 public:
  void Update(const QString& appUri, const QVariantMap& properties) override {
    // The listeners match the interface and member; the path only has to
    // be the same for every signal of one entry.
    const QString path =
        QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(nv::Crc32(appUri.toUtf8()));
    QDBusMessage m = QDBusMessage::createSignal(path, QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                QStringLiteral("Update"));
    m << appUri << properties;
    QDBusConnection::sessionBus().send(m);
  }
};

}  // namespace

std::unique_ptr<ILauncherSink> MakeSessionBusLauncher() {
  if (!QDBusConnection::sessionBus().isConnected()) return nullptr;
  return std::make_unique<TSessionBusLauncher>();
}

QVariantMap LauncherStateProperties(int state) {
  const bool visible =
      state == tbpIndeterminate || state == tbpNormal || state == tbpError || state == tbpPaused;
  // urgent follows tbpError alone. Any state outside the four listed hides the bar.
  return {{QStringLiteral("progress-visible"), visible}, {QStringLiteral("urgent"), state == tbpError}};
}

TTaskbarProgress::TTaskbarProgress(const QString& desktopId, std::unique_ptr<ILauncherSink> sink)
    : appUri_(QStringLiteral("application://") + desktopId), sink_(std::move(sink)) {}

TTaskbarProgress::~TTaskbarProgress() = default;

void TTaskbarProgress::SetState(int state) {
  const QVariantMap p = LauncherStateProperties(state);
  // States that hide the bar are stored as tbpNoProgress, so the next SetValue shows the bar
  // again.
  state_ = p.value(QStringLiteral("progress-visible")).toBool() ? state : int(tbpNoProgress);
  if (sink_) sink_->Update(appUri_, p);
}

void TTaskbarProgress::SetValue(qint64 completed, qint64 total) {
  // A value first switches to tbpNormal, which sends a state update. Paused and error states are
  // left as they are.
  if (state_ == tbpNoProgress || state_ == tbpIndeterminate) SetState(tbpNormal);
  // 150 of 100 gives 1.0, and a total of zero or less gives 0.
  const double progress = total > 0 ? std::clamp(double(completed) / double(total), 0.0, 1.0) : 0.0;
  if (sink_) sink_->Update(appUri_, {{QStringLiteral("progress"), progress}});
}

}  // namespace nv::desktop
