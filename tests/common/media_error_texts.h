#pragma once
// Checks a program's texts for the media error codes: one code of each kind
// a user meets gets a text of its own, an unknown code is named, none is
// no text.
#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <functional>
#include <iterator>

extern "C" {
#include <libavutil/error.h>
}

inline void ExpectATextForEveryMediaError(const std::function<QString(int)>& text) {
  const int codes[] = {
      AVERROR_INVALIDDATA, AVERROR_EOF,          AVERROR(ENOENT),          AVERROR(EACCES),
      AVERROR(ENOSPC),     AVERROR_PATCHWELCOME, AVERROR_STREAM_NOT_FOUND, AVERROR_DECODER_NOT_FOUND,
      AVERROR(EIO),        AVERROR(EINVAL),      AVERROR(ENOMEM),          -123456};
  QSet<QString> texts;
  for (const int code : codes) {
    const QString t = text(code);
    EXPECT_FALSE(t.isEmpty()) << code;
    texts.insert(t);
  }
  EXPECT_EQ(texts.size(), int(std::size(codes))) << "a text of its own for each kind";
  EXPECT_TRUE(text(-123456).contains("-123456"));
  EXPECT_EQ(text(0), QString());
}
