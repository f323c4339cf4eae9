#pragma once
// The syntax of frame-server scripts as Zentor writes them: a lexer that
// turns the text into tokens and a parser that builds a small tree.
//
// Accepted: assignments, expression statements, "return", "function NAME(
// [type] name, ...) { ... }", "try { ... } catch(name) { ... }", calls with
// positional and named arguments, method calls ("a.f(x)", "a.f"), the
// operators of the language (?: || && == != <> < > <= >= + - * / % !),
// numbers, "$RRGGBB" colours, "..." and """...""" strings, e"..." strings
// with backslash escapes, "#" and "/* */" comments and "\" line joins.
// Names and keywords are case-insensitive.
#include <QString>
#include <memory>
#include <vector>

namespace nv::script {

enum class Tok { End, Newline, Ident, Int, Float, String, Op };

struct Token {
  Tok kind = Tok::End;
  QString text;  // identifier (as written), string value or operator
  long long i = 0;
  double f = 0;
  int line = 1;
};

// Fails with a message naming the line on a character that starts no token or
// an unterminated string or comment.
bool Lex(const QString& text, std::vector<Token>* out, QString* err);

struct Node;
using NodeP = std::shared_ptr<Node>;

enum class NK {
  Int,
  Float,
  Str,
  Bool,
  Ident,  // literals and names
  Call,  // name(args); a method call a.f(x) is f(a, x)
  Unary,
  Binary,
  Ternary,
  Assign,
  Return,
  Block,
  Function,
  Try
};

struct Node {
  NK kind;
  int line = 0;
  long long i = 0;
  double f = 0;
  QString name;  // identifier, call name, operator, assigned name, function name
  QString text;  // string literal
  std::vector<NodeP> kids;  // arguments, operands, statements
  std::vector<QString> argNames;  // per call argument: its name, or empty
  std::vector<QString> params;  // function parameters; Try: the catch name
  NodeP body, other;  // Function body; Try body and catch body
};

// Parses a whole script into a Block. Depth of nesting is bounded, so no
// input exhausts the stack.
NodeP Parse(const QString& text, QString* err);

}  // namespace nv::script
