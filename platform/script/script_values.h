#pragma once
// Values of the script language and the clip a script works on: the pads of
// its picture and sound in the graph, with the facts the script can ask.
#include <QString>
#include <memory>
#include <optional>

#include "platform/script/script_graph.h"

namespace nv::script {

struct Clip {
  std::optional<Pad> v, a;
  int width = 0, height = 0;
  double fps = 0;
  bool yv12 = false;
  int channels = 0, rate = 0;
  double seconds = 0;
};

struct Value {
  enum Type { Void, Bool, Int, Float, String, ClipT } type = Void;
  bool b = false;
  long long i = 0;
  double f = 0;
  QString s;
  std::shared_ptr<const Clip> clip;

  static Value MakeBool(bool v) {
    Value r;
    r.type = Bool;
    r.b = v;
    return r;
  }
  static Value MakeInt(long long v) {
    Value r;
    r.type = Int;
    r.i = v;
    return r;
  }
  static Value MakeFloat(double v) {
    Value r;
    r.type = Float;
    r.f = v;
    return r;
  }
  static Value MakeString(const QString& v) {
    Value r;
    r.type = String;
    r.s = v;
    return r;
  }
  static Value MakeClip(Clip c) {
    Value r;
    r.type = ClipT;
    r.clip = std::make_shared<const Clip>(std::move(c));
    return r;
  }
  bool IsNumber() const { return type == Int || type == Float; }
  double Number() const { return type == Int ? double(i) : f; }
};

// A script error: its message ends the translation.
struct ScriptError {
  QString message;
};

const char* TypeName(Value::Type t);

}  // namespace nv::script
