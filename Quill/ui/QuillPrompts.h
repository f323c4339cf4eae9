#pragma once
// The answers the closing questions and messages need; the real ones are
// message boxes with the application title, tests give their own.
#include <QString>

#include "Quill/core/QuillStart.h"

namespace quill {

class IQuillPrompts {
 public:
  virtual ~IQuillPrompts() = default;
  virtual TAnswer Ask(const QString& text, bool withCancel) = 0;
  virtual void Warning(const QString& text) = 0;
  virtual void Error(const QString& text) = 0;
  // An information box that is waited for; answers without one need nothing.
  virtual void Information(const QString& text) { (void)text; }
  // Closes the question on screen as answered No: what it asked about has
  // settled itself.
  virtual void WithdrawQuestion() {}
};

}  // namespace quill
