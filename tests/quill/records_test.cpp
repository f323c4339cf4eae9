/*
 * Checks the record model without files or windows: the field table kMyRecFields and its storage
 * keys, the identifier counters, the defaults of new slide and music records, and the sparse
 * TPicPram table. A change to the table order, the key numbers or the adding defaults fails here
 * first.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include "Quill/core/MyRec.h"

using namespace quill;

// Names must be unique over all entries, and keys only among the non-empty ones. *f.key tests the
// first character, so an empty key marks a field that is not stored; six of the 55 fields have
// one.
TEST(QuillRecord, FieldTableHasEveryFieldAndUniqueKeys) {
  QSet<QString> names, keys;
  int stored = 0;
  for (const TMyRecField& f : kMyRecFields) {
    EXPECT_FALSE(names.contains(f.name)) << f.name;
    names.insert(f.name);
    if (*f.key) {
      EXPECT_FALSE(keys.contains(f.key)) << f.key;
      keys.insert(f.key);
      ++stored;
    }
  }
  EXPECT_EQ(names.size(), 55);
  EXPECT_EQ(stored, 49);  // ValueType, the two clip audio fields and three pinyin fields are not kept
  for (const char* unused : {"4", "17", "25", "33", "35", "42"}) EXPECT_FALSE(keys.contains(unused));
}

TEST(QuillRecord, StoredKeysThatStoredListsRelyOn) {
  // Keys out of declaration order, and the fields a list file drops.
  const QMap<QString, QString> expected{{"Text", "1"},
                                        {"Id", "3"},
                                        {"OriginalImageFileName", "5"},
                                        {"PushPullLen", "45"},
                                        {"VideoFrameRate", "48"},
                                        {"hasAudio", "49"},
                                        {"AddEdgeImage", "34"},
                                        {"beEdited", "39"},
                                        {"hasAddImage", "43"},
                                        {"LrcTextProperty", "44"},
                                        {"SpaceToBotton", "67"},
                                        {"SpaceLines", "69"},
                                        {"ValueType", ""},
                                        {"VideoAudioDuration", ""},
                                        {"PinYinFontSize", ""}};
  // Only the fields named in expected are collected, so comparing the whole maps also catches a
  // listed field that is missing from the table.
  QMap<QString, QString> actual;
  for (const TMyRecField& f : kMyRecFields)
    if (expected.contains(f.name)) actual[f.name] = f.key;
  EXPECT_EQ(actual, expected);
  EXPECT_STREQ(kMyRecFields[0].name, "ValueType");
  EXPECT_STREQ(kMyRecFields[54].name, "beEdited");
}

// Each counter numbers from 1 on its own prefix. The prefix tests accept any number after the
// prefix, such as 12.
TEST(QuillRecord, IdentifiersOnlyGrow) {
  TIdCounter pics(kPictureIdPrefix), music(kMusicIdPrefix);
  EXPECT_EQ(pics.Next(), "Pictrues1");
  EXPECT_EQ(music.Next(), "Musics1");
  EXPECT_EQ(pics.Next(), "Pictrues2");
  // Clearing the lists does not touch the counters: the next slide is 3.
  EXPECT_EQ(pics.Next(), "Pictrues3");
  EXPECT_TRUE(IsPictureId("Pictrues12"));
  EXPECT_FALSE(IsMusicId("Pictrues12"));
  EXPECT_TRUE(IsMusicId("Musics7"));
}

TEST(QuillRecord, NewRecordsCarryTheAddingDefaults) {
  // Times are in microseconds, so a new slide shows for 3 s with a 1 s transition. Text is the
  // file name without its folder.
  const TMyRec s = NewSlideRec("/pics/a b.jpg", "Pictrues1");
  EXPECT_EQ(s.ValueType, TMyValueType::vtNone);
  EXPECT_EQ(s.Text, "a b.jpg");
  EXPECT_EQ(s.ImageIndex, 4);
  EXPECT_EQ(s.PictureDelay, 3000000);
  EXPECT_EQ(s.TransitionDelay, 1000000);
  EXPECT_EQ(s.CutImageMode, -1);
  EXPECT_TRUE(s.VideoShowLogo);
  EXPECT_EQ(s.OriginalImageFileName, "/pics/a b.jpg");

  const TMyRec m = NewMusicRec("/music/song.mp3", "Musics1");
  EXPECT_EQ(m.ValueType, TMyValueType::vtButton);
  EXPECT_EQ(m.ImageIndex, 1);
  EXPECT_EQ(m.CutImageMode, 0);
  EXPECT_FALSE(m.VideoShowLogo);
  EXPECT_EQ(m.ImageFileName, "/music/song.mp3");
}

// Rows grow to the highest row written plus one, so row 4000 gives 4001. Unset cells and
// negative-index cells read empty, and writing an empty value removes the cell from CellCount.
TEST(QuillRecord, PicPramIsASparseTable) {
  TPicPram p;
  EXPECT_EQ(p.RowCount(), TPicPram::kDesignRows);
  p.SetCell(TPicPram::colSlideFile, 0, "/a.jpg");
  p.SetCell(TPicPram::colSlideFile, 1, "END");
  p.SetCell(TPicPram::colProfile, 4000, "profile");
  EXPECT_EQ(p.Cell(0, 0), "/a.jpg");
  EXPECT_EQ(p.Cell(0, 1), "END");
  EXPECT_EQ(p.Cell(10, 4000), "profile");
  EXPECT_EQ(p.Cell(3, 3), "");
  EXPECT_EQ(p.Cell(-1, 0), "");
  EXPECT_EQ(p.RowCount(), 4001);
  EXPECT_EQ(p.CellCount(), 3);
  p.SetCell(0, 0, "");
  EXPECT_EQ(p.CellCount(), 2);
}
