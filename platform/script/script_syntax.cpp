/*
 * Turns script text into a syntax tree in two passes. The lexer walks the characters once and
 * fills a token vector that always ends with an End token. Newlines become statement separators,
 * except inside parentheses, and runs of them collapse into one. The parser then reads that vector
 * by recursive descent into Node trees. Lex and Parse report only the first error, as "line N:
 * ...", and return false or nullptr.
 */
#include "platform/script/script_syntax.h"

namespace nv::script {

namespace {

// Identifiers may contain digits but not start with one, so "3x" lexes as the number 3 followed by
// the identifier x.
bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

QString LineError(int line, const QString& what) { return QStringLiteral("line %1: %2").arg(line).arg(what); }

class Lexer {
 public:
  // Only a reference to the text is kept, so the text must outlive the lexer; Lex meets this by
  // running it within the same call.
  Lexer(const QString& t, std::vector<Token>* out) : s_(t), out_(out) {}

  bool Run(QString* err) {
    while (p_ < s_.size()) {
      const QChar c = s_[p_];
      // line_ is raised before the Newline token is pushed, so that token carries the number of
      // the line it leads into. Inside parentheses no token is pushed, which lets an argument list
      // span lines.
      if (c == u'\n') {
        ++line_;
        ++p_;
        if (depth_ == 0) PushNewline();
      } else if (c.isSpace()) {
        ++p_;
      } else if (c == u'#') {
        while (p_ < s_.size() && s_[p_] != u'\n') ++p_;
      } else if (c == u'/' && At(1) == u'*') {
        // Newlines inside a block comment still advance the line count, so later errors name the
        // right line.
        const int end = s_.indexOf(QLatin1String("*/"), p_ + 2);
        if (end < 0) return Fail(err, QStringLiteral("unterminated comment"));
        line_ += s_.mid(p_, end - p_).count(u'\n');
        p_ = end + 2;
      } else if (c == u'\\') {
        // A line join: the backslash ends or starts a continued line.
        ++p_;
        // A backslash that follows a Newline token starts a continued line, and dropping that
        // token joins the line to the one before. Otherwise it ends a line: trailing blanks and
        // the next newline are skipped without a token.
        if (!out_->empty() && out_->back().kind == Tok::Newline) {
          out_->pop_back();
        } else {
          while (p_ < s_.size() && s_[p_] != u'\n' && s_[p_].isSpace()) ++p_;
          if (p_ < s_.size() && s_[p_] == u'\n') {
            ++p_;
            ++line_;
          }
        }
      } else if ((c == u'e' || c == u'E') && At(1) == u'"' && !(At(2) == u'"' && At(3) == u'"')) {
        // "e" followed by three quotes is not an escaped string; it falls through as the
        // identifier e followed by a triple-quoted string.
        if (!EscapedString(err)) return false;
      } else if (IsIdentStart(c)) {
        const int b = p_;
        while (p_ < s_.size() && IsIdentChar(s_[p_])) ++p_;
        Push(Tok::Ident, s_.mid(b, p_ - b));
      } else if (c.isDigit() || (c == u'.' && At(1).isDigit() && !AfterOperand())) {
        // A number may start with "." (".5") only where no operand precedes it, so after an
        // identifier, a string or ")" the dot stays the member-call operator.
        Number();
      } else if (c == u'$') {
        const int b = ++p_;
        while (p_ < s_.size() && isxdigit(s_[p_].unicode() < 128 ? s_[p_].toLatin1() : 'x')) ++p_;
        bool ok = false;
        const long long v = s_.mid(b, p_ - b).toLongLong(&ok, 16);
        // Empty digits make toLongLong fail, and more than 8 digits are refused, so the value fits
        // in 32 bits; "$FF0000" gives 16711680.
        if (!ok || p_ - b > 8) return Fail(err, QStringLiteral("bad colour number"));
        Token& t = Push(Tok::Int, {});
        t.i = v;
      } else if (c == u'"') {
        if (!PlainString(err)) return false;
      } else {
        // Two-character operators are tried first so that "<=" is not read as "<" then "="; the
        // entries differ, so at most one matches.
        static const char* const kTwo[] = {"==", "!=", "<>", "<=", ">=", "&&", "||"};
        QString op;
        for (const char* two : kTwo)
          if (s_.mid(p_, 2) == QLatin1String(two)) op = QLatin1String(two);
        if (op.isEmpty()) {
          if (!QStringLiteral("+-*/%!?:=.,(){}<>").contains(c))
            return Fail(err, QStringLiteral("unexpected character '%1'").arg(c));
          op = c;
        }
        p_ += op.size();
        if (op == u"(") ++depth_;
        // An unmatched ")" leaves the depth at zero rather than negative, so later newlines still
        // separate statements.
        if (op == u")" && depth_ > 0) --depth_;
        // Braces open blocks whose lines count again.
        if (op == u"{" || op == u"}") depth_ = 0;
        Push(Tok::Op, op);
      }
    }
    // The closing Newline ends the last statement; on empty or comment-only text PushNewline adds
    // nothing and only End is emitted.
    PushNewline();
    Push(Tok::End, {});
    return true;
  }

 private:
  // Past the end this yields a null QChar, which equals none of the characters the lexer tests
  // for.
  QChar At(int k) const { return p_ + k < s_.size() ? s_[p_ + k] : QChar(); }
  bool AfterOperand() const {
    if (out_->empty()) return false;
    const Token& t = out_->back();
    return t.kind == Tok::Ident || t.kind == Tok::String || (t.kind == Tok::Op && t.text == u")");
  }
  bool Fail(QString* err, const QString& what) {
    *err = LineError(line_, what);
    return false;
  }
  // The returned reference lets callers fill i or f; it is valid only until the next push.
  Token& Push(Tok k, const QString& text) {
    Token t;
    t.kind = k;
    t.text = text;
    t.line = line_;
    out_->push_back(t);
    return out_->back();
  }
  void PushNewline() {
    // Skipping a Newline when the vector is empty or already ends in one removes leading and blank
    // lines.
    if (!out_->empty() && out_->back().kind != Tok::Newline) Push(Tok::Newline, {});
  }
  void Number() {
    const int b = p_;
    while (p_ < s_.size() && s_[p_].isDigit()) ++p_;
    bool isFloat = false;
    // A dot counts as a fraction only when a digit follows, so "3.x" stays Int 3, the operator
    // ".", and x.
    if (p_ < s_.size() && s_[p_] == u'.' && At(1).isDigit()) {
      isFloat = true;
      ++p_;
      while (p_ < s_.size() && s_[p_].isDigit()) ++p_;
    }
    const QString text = s_.mid(b, p_ - b);
    if (isFloat) {
      Token& t = Push(Tok::Float, text);
      t.f = text.toDouble();
    } else {
      bool ok = false;
      const long long v = text.toLongLong(&ok);
      // Integers that fail to parse or exceed 0x7fffffff become Float tokens; "3000000000" becomes
      // a Float with f = 3e9. Both i and f are set in either case.
      Token& t = Push(ok && v <= 0x7fffffffLL ? Tok::Int : Tok::Float, text);
      t.i = v;
      t.f = text.toDouble();
    }
  }
  // Plain strings have no escapes; the triple-quoted form may contain single quote characters. The
  // token takes its opening line because line_ is advanced only after Push.
  bool PlainString(QString* err) {
    const bool triple = At(1) == u'"' && At(2) == u'"';
    const int b = p_ + (triple ? 3 : 1);
    const int end = s_.indexOf(triple ? QStringLiteral("\"\"\"") : QStringLiteral("\""), b);
    if (end < 0) return Fail(err, QStringLiteral("unterminated text"));
    const QString v = s_.mid(b, end - b);
    Push(Tok::String, v);
    line_ += v.count(u'\n');
    p_ = end + (triple ? 3 : 1);
    return true;
  }
  // Unlike plain strings, line_ advances while reading, so this token carries the line of its
  // closing quote.
  bool EscapedString(QString* err) {
    p_ += 2;
    QString v;
    for (;;) {
      if (p_ >= s_.size()) return Fail(err, QStringLiteral("unterminated text"));
      const QChar c = s_[p_++];
      if (c == u'"') break;
      if (c == u'\n') ++line_;
      if (c != u'\\') {
        v += c;
        continue;
      }
      if (p_ >= s_.size()) return Fail(err, QStringLiteral("unterminated text"));
      const QChar e = s_[p_++];
      if (e == u'n') v += u'\n';
      else if (e == u'r') v += u'\r';
      else if (e == u't') v += u'\t';
      else if (e == u'0') v += QChar(0);
      else if (e == u'\\' || e == u'"' || e == u'\'') v += e;
      else return Fail(err, QStringLiteral("unknown escape \\%1").arg(e));
    }
    Push(Tok::String, v);
    return true;
  }

  const QString& s_;
  std::vector<Token>* out_;
  // p_ indexes s_, line_ counts from 1, and depth_ counts open parentheses since the last brace.
  int p_ = 0, line_ = 1, depth_ = 0;
};

// Recursive descent over the tokens; nesting deeper than kMaxDepth is refused.
class Parser {
 public:
  // Holds the token vector by reference; Parse keeps it alive for the parse, and Run guarantees it
  // is non-empty.
  explicit Parser(const std::vector<Token>& t) : t_(t) {}

  NodeP Script(QString* err) {
    NodeP b = Statements();
    // A "}" at top level stops Statements without being consumed and is reported here.
    if (ok_ && Peek().kind != Tok::End) Error(QStringLiteral("unexpected '%1'").arg(Peek().text));
    if (!ok_) {
      *err = err_;
      return nullptr;
    }
    return b;
  }

 private:
  static constexpr int kMaxDepth = 200;
  struct Guard {
    // Passing kMaxDepth only records an error; the recursion then unwinds through the ok_ checks,
    // and the destructor keeps the count balanced.
    explicit Guard(Parser* p) : p_(p) {
      if (++p_->depth_ > kMaxDepth) p_->Error(QStringLiteral("the script nests too deeply"));
    }
    ~Guard() { --p_->depth_; }
    Parser* p_;
  };

  const Token& Peek(int k = 0) const {
    // Indexes are clamped to the last token, End, so lookahead past the end keeps seeing End.
    const size_t i = std::min(pos_ + k, t_.size() - 1);
    return t_[i];
  }
  const Token& Next() {
    const Token& t = Peek();
    if (pos_ < t_.size() - 1) ++pos_;
    return t;
  }
  bool IsOp(const char* op, int k = 0) const {
    return Peek(k).kind == Tok::Op && Peek(k).text == QLatin1String(op);
  }
  bool IsWord(const char* w, int k = 0) const {
    // Keywords match in any case ("Return", "TRUE") and are recognised only in the positions
    // tested, so they are not reserved names.
    return Peek(k).kind == Tok::Ident && Peek(k).text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
  }
  void Error(const QString& what) {
    // Only the first error is kept, with the line of the token being looked at.
    if (!ok_) return;
    ok_ = false;
    err_ = LineError(Peek().line, what);
  }
  bool Expect(const char* op) {
    if (IsOp(op)) {
      Next();
      return true;
    }
    Error(QStringLiteral("'%1' expected").arg(QLatin1String(op)));
    return false;
  }
  void SkipNewlines() {
    while (Peek().kind == Tok::Newline) Next();
  }
  NodeP Make(NK k) {
    auto n = std::make_shared<Node>();
    n->kind = k;
    n->line = Peek().line;
    return n;
  }

  NodeP Statements() {
    Guard g(this);
    NodeP b = Make(NK::Block);
    for (;;) {
      SkipNewlines();
      if (!ok_ || Peek().kind == Tok::End || IsOp("}")) break;
      const size_t before = pos_;
      NodeP s = Statement();
      if (!ok_) break;
      if (s) b->kids.push_back(s);
      // Each statement must end at a newline, End or "}".
      if (Peek().kind == Tok::Newline) Next();
      else if (Peek().kind != Tok::End && !IsOp("}"))
        Error(QStringLiteral("unexpected '%1'").arg(Peek().text));
      // A statement that consumed no token would repeat forever, so it is reported instead.
      if (pos_ == before) Error(QStringLiteral("unexpected '%1'").arg(Peek().text));
    }
    return b;
  }

  NodeP BracedBlock() {
    SkipNewlines();
    if (!Expect("{")) return nullptr;
    NodeP b = Statements();
    Expect("}");
    return b;
  }

  NodeP Statement() {
    // Requiring a name after "function" lets "function" stand as a plain identifier elsewhere.
    if (IsWord("function") && Peek(1).kind == Tok::Ident) {
      Next();
      NodeP f = Make(NK::Function);
      f->name = Next().text;
      Expect("(");
      while (ok_ && !IsOp(")")) {
        // "[type] name", the type being optional; a quoted name is an
        // optional named parameter.
        if (Peek().kind == Tok::Ident && (Peek(1).kind == Tok::Ident || Peek(1).kind == Tok::String)) Next();
        const Token& n = Next();
        if (n.kind != Tok::Ident && n.kind != Tok::String) {
          Error(QStringLiteral("parameter name expected"));
          break;
        }
        f->params.push_back(n.text);
        if (!IsOp(",")) break;
        Next();
      }
      Expect(")");
      f->body = BracedBlock();
      return f;
    }
    // "try" is a statement only before "{" or a newline; otherwise it parses as an ordinary name.
    if (IsWord("try") && (IsOp("{", 1) || Peek(1).kind == Tok::Newline)) {
      Next();
      NodeP t = Make(NK::Try);
      t->body = BracedBlock();
      SkipNewlines();
      if (!IsWord("catch")) {
        Error(QStringLiteral("'catch' expected"));
        return nullptr;
      }
      Next();
      Expect("(");
      if (Peek().kind != Tok::Ident) Error(QStringLiteral("name expected"));
      t->params.push_back(Next().text);
      Expect(")");
      t->other = BracedBlock();
      return t;
    }
    if (IsWord("return")) {
      Next();
      NodeP r = Make(NK::Return);
      r->kids.push_back(Expr());
      return r;
    }
    // "global x = e" drops the keyword and parses as a plain assignment.
    if (IsWord("global") && Peek(1).kind == Tok::Ident && IsOp("=", 2)) Next();
    // "==" is lexed as one token, so a comparison is never taken for an assignment here.
    if (Peek().kind == Tok::Ident && IsOp("=", 1)) {
      NodeP a = Make(NK::Assign);
      a->name = Next().text;
      Next();
      a->kids.push_back(Expr());
      return a;
    }
    return Expr();
  }

  NodeP Expr() {
    Guard g(this);
    // After an error a dummy Int node stands in, so callers never see null from Expr.
    if (!ok_) return Make(NK::Int);
    NodeP c = Binary(0);
    // Both branches are parsed with Expr, so "a ? b : c ? d : e" nests to the right.
    if (!IsOp("?")) return c;
    Next();
    SkipNewlines();
    NodeP t = Make(NK::Ternary);
    t->kids.push_back(c);
    t->kids.push_back(Expr());
    SkipNewlines();
    Expect(":");
    SkipNewlines();
    t->kids.push_back(Expr());
    return t;
  }

  // Binary operators by level, lowest first.
  NodeP Binary(int level) {
    // Five levels, lowest precedence first; the level past the last falls to Unary.
    static const std::vector<std::vector<const char*>> kLevels = {
        {"||"}, {"&&"}, {"==", "!=", "<>", "<", ">", "<=", ">="}, {"+", "-"}, {"*", "/", "%"}};
    if (level == int(kLevels.size())) return Unary();
    Guard g(this);
    NodeP l = Binary(level + 1);
    for (;;) {
      const char* found = nullptr;
      for (const char* op : kLevels[level])
        if (IsOp(op)) found = op;
      if (!found || !ok_) return l;
      Next();
      NodeP b = Make(NK::Binary);
      b->name = QLatin1String(found);
      // Folding into l makes each level left-associative: "a - b - c" parses as (a - b) - c.
      b->kids = {l, Binary(level + 1)};
      l = b;
    }
  }

  NodeP Unary() {
    Guard g(this);
    if (IsOp("-") || IsOp("!") || IsOp("+")) {
      NodeP u = Make(NK::Unary);
      u->name = Next().text;
      // Unary operators nest by recursion ("- -x"); each level passes through a Guard, which
      // bounds the depth.
      u->kids.push_back(Unary());
      return u;
    }
    return Postfix();
  }

  void Args(NodeP call) {
    Expect("(");
    while (ok_ && !IsOp(")")) {
      QString name;
      if (Peek().kind == Tok::Ident && IsOp("=", 1)) {
        name = Next().text;
        Next();
      }
      // argNames runs parallel to kids and holds an empty name for each positional argument.
      call->argNames.push_back(name);
      call->kids.push_back(Expr());
      if (!IsOp(",")) break;
      Next();
    }
    Expect(")");
  }

  NodeP Postfix() {
    NodeP n = Primary();
    while (ok_ && IsOp(".")) {
      Next();
      if (Peek().kind != Tok::Ident) {
        Error(QStringLiteral("function name expected after '.'"));
        break;
      }
      // "x.f(a)" becomes a call of f with x as its first, unnamed argument; without parentheses
      // "x.f" is still a call.
      NodeP c = Make(NK::Call);
      c->name = Next().text;
      c->kids.push_back(n);
      c->argNames.push_back({});
      if (IsOp("(")) Args(c);
      n = c;
    }
    return n;
  }

  NodeP Primary() {
    const Token& t = Peek();
    if (t.kind == Tok::Int || t.kind == Tok::Float || t.kind == Tok::String) {
      NodeP n = Make(t.kind == Tok::Int ? NK::Int : t.kind == Tok::Float ? NK::Float : NK::Str);
      n->i = t.i;
      n->f = t.f;
      n->text = t.text;
      Next();
      return n;
    }
    if (IsWord("true") || IsWord("false")) {
      NodeP n = Make(NK::Bool);
      n->i = IsWord("true") ? 1 : 0;
      Next();
      return n;
    }
    if (t.kind == Tok::Ident) {
      // An identifier directly followed by "(" is a call; otherwise it is a name reference.
      const bool call = IsOp("(", 1);
      NodeP n = Make(call ? NK::Call : NK::Ident);
      n->name = Next().text;
      if (call) Args(n);
      return n;
    }
    if (IsOp("(")) {
      Next();
      NodeP e = Expr();
      Expect(")");
      return e;
    }
    Error(t.kind == Tok::End || t.kind == Tok::Newline ? QStringLiteral("unexpected end of line")
                                                       : QStringLiteral("unexpected '%1'").arg(t.text));
    return Make(NK::Int);
  }

  const std::vector<Token>& t_;
  size_t pos_ = 0;
  int depth_ = 0;
  bool ok_ = true;
  QString err_;
};

}  // namespace

bool Lex(const QString& text, std::vector<Token>* out, QString* err) {
  // The vector is cleared first, so earlier contents never mix with the new tokens.
  out->clear();
  Lexer l(text, out);
  return l.Run(err);
}

NodeP Parse(const QString& text, QString* err) {
  std::vector<Token> toks;
  // Parsing runs only on a complete token list, whose final End the parser relies on.
  if (!Lex(text, &toks, err)) return nullptr;
  Parser p(toks);
  return p.Script(err);
}

}  // namespace nv::script
