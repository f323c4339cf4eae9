#pragma once
// The suite of the tests that open scripts through the engine: a shared
// folder with one generated clip, and scripts written into it.
#include <QFile>

#include "platform/script/script.h"
#include "tests/media/encoder_support_test.h"

namespace scripttest {

class ScriptSuite : public enctest::ClipSuite {
 protected:
  static QString WriteScript(const QString& name, const QString& text) {
    const QString path = Out(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }
  static QString Lit(const QString& s) { return nv::ScriptStringLiteral(s); }
};

}  // namespace scripttest
