#pragma once
// Power actions after a finished job (power off, hibernate, stand by),
// asked of the login manager (logind) over the system bus as an ordinary
// request: the user's session policy decides, nothing is forced. Programs
// hold the interface, so tests put a fake in its place.
#include <QString>
#include <memory>

namespace nv::desktop {

enum class TPowerAction { PowerOff, Hibernate, Suspend };

class IPowerControl {
 public:
  virtual ~IPowerControl() = default;
  // Asks for the action; false with *error saying why it was refused.
  virtual bool Request(TPowerAction action, QString* error) = 0;
};

// logind's Manager on the system bus: PowerOff, Hibernate or Suspend with
// "interactive" on, after CanPowerOff/CanHibernate/CanSuspend said "yes" or
// "challenge".
std::unique_ptr<IPowerControl> MakeLogindPowerControl();

// The logind method of an action ("PowerOff", "Hibernate", "Suspend").
QString LogindMethod(TPowerAction action);

}  // namespace nv::desktop
