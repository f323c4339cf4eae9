/*
 * Runs a parsed script tree. Statements go through Block, values through Expr and Binary, and
 * calls through Call, which tries the script's own functions before the built-ins. Variables live
 * in a stack of frames with the global one first; a call to a script function pushes one frame,
 * and lookups see only that frame and the global one. Source facts and counts are kept in Shared,
 * which an Evaluator passes to the Evaluators it makes for scripts read as sources, so the limits
 * and caches hold across all of them.
 */
#include "platform/script/script_eval.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace nv::script {

namespace {
// Both Expr and Call take a level, so one call in a script uses more than one level.
constexpr int kMaxDepth = 64;  // nested calls and evaluated texts
constexpr int kMaxText = 1 << 20;  // longest text a script may build
// How many scripts may be open for reading at once, one inside another.
constexpr int kMaxScriptNesting = 8;  // scripts reading scripts

QString Lower(const QString& s) { return s.toLower(); }

[[noreturn]] void TooManySources() {
  throw ScriptError{QStringLiteral("the script opens more than %1 media sources; join fewer files at a time")
                        .arg(kMaxScriptSources)};
}

// A line of 0 or less means the line is unknown, and the message stands alone.
[[noreturn]] void Throw(int line, const QString& what) {
  throw ScriptError{line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what};
}
}  // namespace

const char* TypeName(Value::Type t) {
  switch (t) {
    case Value::Void: return "nothing";
    case Value::Bool: return "a truth value";
    case Value::Int: return "a whole number";
    case Value::Float: return "a number";
    case Value::String: return "a text";
    case Value::ClipT: return "a clip";
  }
  return "?";
}

// A named value wins over the positional one at i. The name is compared exactly, and Expr stores
// argument names in lower case.
const Value* Args::Get(size_t i, const char* name) const {
  for (const auto& [k, v] : named)
    if (k == QLatin1String(name)) return &v;
  return i < pos.size() ? &pos[i] : nullptr;
}

void Args::Fail(const QString& what) const { throw ScriptError{QStringLiteral("%1: %2").arg(fn, what)}; }

std::shared_ptr<const Clip> Args::ClipArg(size_t i, const char* name) const {
  const Value* v = Get(i, name);
  if (!v || v->type != Value::ClipT) Fail(QStringLiteral("a clip is expected"));
  return v->clip;
}

// The call fails when there is no value and no default, or when the value has another type; a
// float is refused where a whole number is asked for.
long long Args::IntArg(size_t i, const char* name, std::optional<long long> def) const {
  const Value* v = Get(i, name);
  if (!v && def) return *def;
  if (!v || v->type != Value::Int)
    Fail(QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(name)));
  return v->i;
}

// Takes whole numbers and floats, but refuses infinite and NaN values, such as those from a float
// division by zero.
double Args::NumArg(size_t i, const char* name, std::optional<double> def) const {
  const Value* v = Get(i, name);
  if (!v && def) return *def;
  if (!v || !v->IsNumber() || !std::isfinite(v->Number()))
    Fail(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(name)));
  return v->Number();
}

QString Args::StrArg(size_t i, const char* name, std::optional<QString> def) const {
  const Value* v = Get(i, name);
  if (!v && def) return *def;
  if (!v || v->type != Value::String) Fail(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(name)));
  return v->s;
}

// Unlike the other readers, a missing value always takes the default.
bool Args::BoolArg(size_t i, const char* name, bool def) const {
  const Value* v = Get(i, name);
  if (!v) return def;
  if (v->type != Value::Bool) Fail(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(name)));
  return v->b;
}

// The counter is put back before throwing, because the destructor does not run for a guard whose
// constructor threw.
Evaluator::DepthGuard::DepthGuard(int* d) : d_(d) {
  if (++*d_ > kMaxDepth) {
    --*d_;
    throw ScriptError{QStringLiteral("the script calls itself too deeply")};
  }
}

// An absolute name stays as written, and a relative one is joined to the script's folder. For
// example, in folder /v the name a\b.mp4, with no file of that name, becomes /v/a/b.mp4.
QString Evaluator::SourcePath(const QString& name, const QString& fn) const {
  if (name.isEmpty() || name.contains(QChar(0))) throw ScriptError{fn + QStringLiteral(": no file name")};
  // Names are files, never URLs or device names: a relative name is taken
  // from the script's folder. A name written with Windows separators is
  // read with ours when no file has it as it stands.
  const QFileInfo fi(QDir(dir_), name);
  if (!fi.exists() && name.contains(u'\\')) {
    QString n = name;
    n.replace(u'\\', u'/');
    return QDir::cleanPath(QFileInfo(QDir(dir_), n).absoluteFilePath());
  }
  return QDir::cleanPath(fi.absoluteFilePath());
}

const ScriptSourceInfo& Evaluator::Source(const QString& path) {
  std::map<QString, ScriptSourceInfo>& probed = shared_->probed;
  auto it = probed.find(path);
  if (it != probed.end()) return it->second;
  // The limit counts distinct files probed across all scripts of one run; a file probed already
  // costs nothing here.
  if (probed.size() >= size_t(kMaxScriptSources)) TooManySources();
  ScriptSourceInfo info;
  QString err;
  // A missing or failing probe ends the script. An empty message is replaced by a generic one.
  if (!probe_ || !probe_(path, &info, &err))
    throw ScriptError{err.isEmpty() ? path + ": cannot be opened" : err};
  // The returned reference stays valid later, because std::map does not move its elements when
  // others are inserted.
  return probed.emplace(path, info).first->second;
}

// Unlike Source, this counts each stream the graph opens, so one file used twice counts twice.
void Evaluator::CountSource() {
  if (++shared_->sources > kMaxScriptSources) TooManySources();
}

// A script read before gives the same clip again, with no new reading or counting.
std::shared_ptr<const Clip> Evaluator::ScriptSource(const QString& path) {
  auto done = shared_->scripts.find(path);
  if (done != shared_->scripts.end()) return done->second.clip;
  std::vector<QString>& reading = shared_->reading;
  // A script that is already being read, directly or through others, would be read without end.
  if (std::find(reading.begin(), reading.end(), path) != reading.end())
    throw ScriptError{path + QStringLiteral(": the script reads itself")};
  if (reading.size() >= size_t(kMaxScriptNesting))
    throw ScriptError{path + QStringLiteral(": scripts read each other too deeply")};
  QString text, err;
  if (!ReadScriptText(path, &text, &err)) throw ScriptError{err};
  NodeP tree = Parse(text, &err);
  if (!tree) throw ScriptError{path + QStringLiteral(": ") + err};
  // Pushed only after reading and parsing have succeeded, so those failures leave the list as it
  // was.
  reading.push_back(path);
  Value v;
  try {
    // The inner evaluator shares the counts and caches, but has its own folder, functions,
    // variables and depth.
    Evaluator inner(QFileInfo(path).absolutePath(), probe_, shared_);
    v = inner.Run(tree);
  } catch (const ScriptError& e) {
    // Popped before rethrowing so the list stays balanced; the message is prefixed with the
    // script's path.
    reading.pop_back();
    throw ScriptError{path + QStringLiteral(": ") + e.message};
  }
  reading.pop_back();
  if (v.type != Value::ClipT || (!v.clip->v && !v.clip->a))
    throw ScriptError{path + QStringLiteral(": the script gives no clip")};
  shared_->scripts[path] = v;
  return v.clip;
}

// Functions are declared before any statement runs, so a call may stand above its definition.
// Definitions inside a try join those of the surrounding block.
void Evaluator::Declare(const NodeP& b) {
  if (!b) return;
  for (const NodeP& s : b->kids) {
    if (s->kind == NK::Function) functions_[Lower(s->name)] = s;
    if (s->kind == NK::Try) Declare(s->body);
  }
}

Value Evaluator::Run(const NodeP& script) {
  Value result;
  Block(script, &result);
  return result;
}

// Returns true when a return statement was met, so an enclosing try or block stops as well. The
// result is the returned value, or else the value of the last expression statement.
bool Evaluator::Block(const NodeP& b, Value* result) {
  Declare(b);
  for (const NodeP& s : b->kids) {
    switch (s->kind) {
      case NK::Function: break;
      // Assignment writes to the current frame only, so an assignment inside a function never
      // changes a global.
      case NK::Assign: frames_.back()[Lower(s->name)] = Expr(s->kids[0]); break;
      case NK::Return: *result = Expr(s->kids[0]); return true;
      case NK::Try:
        // The catch part draws a stand-in picture; an error here fails the
        // script instead, with its own message.
        if (Block(s->body, result)) return true;
        break;
      default: {
        Value v = Expr(s);
        // Only a clip becomes last; a number or text statement still becomes the result but leaves
        // last unchanged.
        if (v.type == Value::ClipT) frames_.back()[QStringLiteral("last")] = v;
        *result = v;
      }
    }
  }
  return false;
}

// Looks in the current frame, then in the global one. A bare name of a function calls it with no
// arguments.
Value Evaluator::Lookup(const QString& name, int line) {
  const QString l = Lower(name);
  for (auto* f : {&frames_.back(), &frames_.front()}) {
    auto it = f->find(l);
    if (it != f->end()) return it->second;
  }
  if (functions_.count(l) || IsBuiltin(l)) {
    Args none;
    none.fn = name;
    return Call(name, none, line);
  }
  Throw(line, QStringLiteral("\"%1\" is not known").arg(name));
}

// The text runs in the current frame, so its assignments stay visible to the caller, and the
// functions it defines join those of the whole script.
Value Evaluator::EvalText(const QString& text) {
  QString err;
  NodeP n = Parse(text, &err);
  if (!n) throw ScriptError{QStringLiteral("Eval: ") + err};
  Value result;
  Block(n, &result);
  return result;
}

// Script functions are looked up first, so a script function can hide a built-in of the same name,
// Eval included.
Value Evaluator::Call(const QString& name, Args& args, int line) {
  DepthGuard g(&depth_);
  const QString l = Lower(name);
  args.fn = name;
  auto fit = functions_.find(l);
  if (fit != functions_.end()) {
    const NodeP& f = fit->second;
    // A script function takes exactly its positional parameters; named arguments are refused.
    if (!args.named.empty() || args.pos.size() != f->params.size())
      Throw(line, QStringLiteral("%1 takes %2 arguments").arg(name).arg(f->params.size()));
    std::map<QString, Value> frame;
    for (size_t i = 0; i < f->params.size(); ++i) frame[Lower(f->params[i])] = args.pos[i];
    frames_.push_back(std::move(frame));
    Value result;
    // The frame is popped on every exit, so frames_ stays in step with the calls.
    try {
      Block(f->body, &result);
    } catch (...) {
      frames_.pop_back();
      throw;
    }
    frames_.pop_back();
    return result;
  }
  if (l == u"eval") return EvalText(args.StrArg(0, "expression"));
  Value out;
  if (!CallBuiltin(*this, l, args, &out))
    Throw(line, QStringLiteral("there is no function named \"%1\"").arg(name));
  return out;
}

Value Evaluator::Binary(const NodeP& n) {
  const QString& op = n->name;
  if (op == u"&&" || op == u"||") {
    const Value a = Expr(n->kids[0]);
    if (a.type != Value::Bool) Throw(n->line, op + QStringLiteral(" needs true or false"));
    // For && a false left side is the result, and for || a true one; only otherwise is the right
    // side evaluated.
    if ((op == u"&&") != a.b) return a;
    const Value b = Expr(n->kids[1]);
    if (b.type != Value::Bool) Throw(n->line, op + QStringLiteral(" needs true or false"));
    return b;
  }
  const Value a = Expr(n->kids[0]);
  const Value b = Expr(n->kids[1]);
  // Texts are compared ignoring letter case, so "ABC" == "abc" is true. Any other operator on two
  // texts falls through to the error below.
  if (a.type == Value::String && b.type == Value::String) {
    if (op == u"+") {
      if (a.s.size() + b.s.size() > kMaxText) Throw(n->line, QStringLiteral("text too long"));
      return Value::MakeString(a.s + b.s);
    }
    const int c = a.s.compare(b.s, Qt::CaseInsensitive);
    if (op == u"==") return Value::MakeBool(c == 0);
    if (op == u"!=" || op == u"<>") return Value::MakeBool(c != 0);
    if (op == u"<") return Value::MakeBool(c < 0);
    if (op == u">") return Value::MakeBool(c > 0);
    if (op == u"<=") return Value::MakeBool(c <= 0);
    if (op == u">=") return Value::MakeBool(c >= 0);
  }
  // clip + clip is an unaligned splice of the two.
  if (a.type == Value::ClipT && b.type == Value::ClipT && op == u"+") {
    Args args;
    args.pos = {a, b};
    Value out;
    args.fn = QStringLiteral("+");
    CallBuiltin(*this, QStringLiteral("unalignedsplice"), args, &out);
    return out;
  }
  if (a.type == Value::Bool && b.type == Value::Bool && (op == u"==" || op == u"!=" || op == u"<>"))
    return Value::MakeBool((a.b == b.b) == (op == u"=="));
  if (!a.IsNumber() || !b.IsNumber())
    Throw(n->line, QStringLiteral("%1 cannot join %2 and %3").arg(op, TypeName(a.type), TypeName(b.type)));
  // Only two whole numbers give a whole number. A float on either side makes a float, and a float
  // division by zero gives an infinite value.
  const bool ints = a.type == Value::Int && b.type == Value::Int;
  const double x = a.Number(), y = b.Number();
  if (op == u"==") return Value::MakeBool(x == y);
  if (op == u"!=" || op == u"<>") return Value::MakeBool(x != y);
  if (op == u"<") return Value::MakeBool(x < y);
  if (op == u">") return Value::MakeBool(x > y);
  if (op == u"<=") return Value::MakeBool(x <= y);
  if (op == u">=") return Value::MakeBool(x >= y);
  if ((op == u"/" || op == u"%") && ints && b.i == 0) Throw(n->line, QStringLiteral("division by zero"));
  if (ints) {
    // Wrapping as 64-bit numbers would be undefined; the language has 32-bit ones.
    const long long i = a.i, j = b.i;
    long long r = 0;
    // INT32_MIN / -1 gives INT32_MIN back, and any remainder by -1 is 0.
    if (op == u"+") r = i + j;
    else if (op == u"-") r = i - j;
    else if (op == u"*") r = i * j;
    else if (op == u"/") r = (i == INT32_MIN && j == -1) ? i : i / j;
    else r = (j == -1) ? 0 : i % j;
    // Only the low 32 bits are kept: 2147483647 + 1 gives -2147483648.
    return Value::MakeInt(int32_t(uint32_t(r)));
  }
  if (op == u"+") return Value::MakeFloat(x + y);
  if (op == u"-") return Value::MakeFloat(x - y);
  if (op == u"*") return Value::MakeFloat(x * y);
  if (op == u"/") return Value::MakeFloat(x / y);
  // The float remainder keeps the sign of the left side, as std::fmod does.
  return Value::MakeFloat(std::fmod(x, y));
}

Value Evaluator::Expr(const NodeP& n) {
  // Each node takes a depth level, so deeply nested expressions meet the same limit as deep calls.
  DepthGuard g(&depth_);
  switch (n->kind) {
    case NK::Int: return Value::MakeInt(n->i);
    case NK::Float: return Value::MakeFloat(n->f);
    case NK::Str: return Value::MakeString(n->text);
    case NK::Bool: return Value::MakeBool(n->i != 0);
    case NK::Ident: return Lookup(n->name, n->line);
    case NK::Call: {
      Args args;
      for (size_t i = 0; i < n->kids.size(); ++i) {
        Value v = Expr(n->kids[i]);
        // Names are lowered here; Args::Get compares them exactly.
        if (n->argNames[i].isEmpty()) args.pos.push_back(std::move(v));
        else args.named.push_back({Lower(n->argNames[i]), std::move(v)});
      }
      return Call(n->name, args, n->line);
    }
    case NK::Unary: {
      const Value v = Expr(n->kids[0]);
      if (n->name == u"!") {
        if (v.type != Value::Bool) Throw(n->line, QStringLiteral("! needs true or false"));
        return Value::MakeBool(!v.b);
      }
      if (!v.IsNumber()) Throw(n->line, n->name + QStringLiteral(" needs a number"));
      if (n->name == u"+") return v;
      // Negation wraps as well: -(-2147483648) stays -2147483648.
      return v.type == Value::Int ? Value::MakeInt(int32_t(uint32_t(-v.i))) : Value::MakeFloat(-v.f);
    }
    case NK::Binary: return Binary(n);
    case NK::Ternary: {
      const Value c = Expr(n->kids[0]);
      if (c.type != Value::Bool)
        Throw(n->line, QStringLiteral("the condition before ? must be true or false"));
      // Only the chosen branch is evaluated.
      return Expr(n->kids[c.b ? 1 : 2]);
    }
    default: Throw(n->line, QStringLiteral("a statement where a value is expected"));
  }
}

}  // namespace nv::script
