#pragma once
// A launcher that keeps the Update signals it is sent.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "platform/desktop/taskbar.h"

namespace desktoptest {

struct LauncherLog {
  QList<QPair<QString, QVariantMap>> updates;
};

class FakeLauncher : public nv::desktop::ILauncherSink {
 public:
  explicit FakeLauncher(std::shared_ptr<LauncherLog> log) : log_(std::move(log)) {}
  void Update(const QString& appUri, const QVariantMap& properties) override {
    log_->updates.append({appUri, properties});
  }

 private:
  std::shared_ptr<LauncherLog> log_;
};

}  // namespace desktoptest
