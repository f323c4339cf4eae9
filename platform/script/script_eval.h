#pragma once
// The evaluator: runs a parsed script over clips whose facts come from
// probing, building the filter graph as it goes. Errors are thrown as
// ScriptError and end the run.
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "platform/script/script.h"
#include "platform/script/script_syntax.h"
#include "platform/script/script_values.h"

namespace nv::script {

// The arguments of one call: positional values and named ones (names in
// lower case), with readers that name the function in their errors.
struct Args {
  QString fn;
  std::vector<Value> pos;
  std::vector<std::pair<QString, Value>> named;

  const Value* Get(size_t i, const char* name) const;
  std::shared_ptr<const Clip> ClipArg(size_t i, const char* name) const;
  long long IntArg(size_t i, const char* name, std::optional<long long> def = std::nullopt) const;
  double NumArg(size_t i, const char* name, std::optional<double> def = std::nullopt) const;
  QString StrArg(size_t i, const char* name, std::optional<QString> def = std::nullopt) const;
  bool BoolArg(size_t i, const char* name, bool def) const;
  [[noreturn]] void Fail(const QString& what) const;
};

class Evaluator {
 public:
  // What a script shares with the scripts it reads.
  struct Shared {
    int sources = 0;  // media sources the graph opens
    std::map<QString, ScriptSourceInfo> probed;  // what each source file holds
    std::vector<QString> reading;  // the scripts being read, outermost first
    std::map<QString, Value> scripts;  // the clips of scripts read already
  };

  Evaluator(const QString& scriptDir, const ScriptProbe& probe,
            std::shared_ptr<Shared> shared = std::make_shared<Shared>())
      : dir_(scriptDir), probe_(probe), shared_(std::move(shared)) {}

  // Runs a whole script and returns its result (the returned value, else the
  // last clip made).
  Value Run(const NodeP& script);

  // A source file name made absolute, and what it holds (probed once).
  QString SourcePath(const QString& name, const QString& fn) const;
  const ScriptSourceInfo& Source(const QString& path);
  // The clip a source that is itself a script gives (read once).
  std::shared_ptr<const Clip> ScriptSource(const QString& path);
  // Counts one more source the graph opens; fails past the limit.
  void CountSource();

 private:
  Value Expr(const NodeP& n);
  bool Block(const NodeP& b, Value* result);
  void Declare(const NodeP& b);
  Value Call(const QString& name, Args& args, int line);
  Value Binary(const NodeP& n);
  Value Lookup(const QString& name, int line);
  Value EvalText(const QString& text);

  struct DepthGuard {
    explicit DepthGuard(int* d);
    ~DepthGuard() { --*d_; }
    int* d_;
  };

  QString dir_;
  ScriptProbe probe_;
  std::map<QString, NodeP> functions_;  // by lower-case name
  std::vector<std::map<QString, Value>> frames_{1};  // global frame first
  std::shared_ptr<Shared> shared_;
  int depth_ = 0;
};

// The built-in functions; false when `name` (lower case) is none of them.
bool CallBuiltin(Evaluator& ev, const QString& name, const Args& args, Value* out);
bool IsBuiltin(const QString& name);

}  // namespace nv::script
