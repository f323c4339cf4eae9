#pragma once
// Window classes and message ids the suite's programs exchange.
#include <QString>

namespace nv::suite {

inline const QString kHubWindowClass = QStringLiteral("NorvaneHome_KVQ_Class");
inline const QString kQuilletWindowClass = QStringLiteral("Norvane_Quillet_CHS_Class");
inline const QString kConverterWindowClass = QStringLiteral("Norvane_KVQ_Class");

// A second instance wakes the running one.
constexpr int WM_ACTIVATEINSTANCE = 0x804;
// A second instance hands a document path to the running one (text payload).
constexpr int WM_OPENDOCUMENT = 0x805;
// The hub's own activation message (second hub start).
constexpr int WM_ACTIVATEME = 0x868;
// Module -> hub: hide, move while hidden, end.
constexpr int WM_HIDEWIN = 0x869;
constexpr int WM_SHOWWIN = 0x86A;
constexpr int WM_CLOSEWIN = 0x86B;

// The argument that makes a new instance wait for the old one to go away.
inline const QString kReloadArgument = QStringLiteral("/ReLoad");

}  // namespace nv::suite
