// Any text must read as overlay items or be refused item by item without
// harm, and what is read must write and read back the same.
#include <cstdint>
#include <cstdlib>

#include "Quill/render/overlaystrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quill;
  const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  QStringList errors;
  // Both readers append to the same error list; any drawn text must carry a non-negative index.
  const auto drawnTexts = DrawnTextOverlays(s, &errors);
  const auto drawnPictures = DrawnPictureOverlays(s, &errors);
  for (const auto& d : drawnTexts)
    if (d.DrawnIndex < 0) std::abort();
  // When HasDrawnOverlay says no, neither reader may return a drawn item.
  if (!HasDrawnOverlay(s) && (!drawnTexts.isEmpty() || !drawnPictures.isEmpty())) std::abort();

  const QList<TextOverlayItem> texts = ReadTextOverlays(s);
  bool storable = true;
  // The round trip is only required for items whose payloads can be stored; a font name holding
  // '&' is excluded, since '&' separates fields in the stored text.
  for (const TextOverlayItem& t : texts)
    storable = storable && IsStorableOverlayPayload(t.Text) && IsStorableOverlayPayload(t.FontName) &&
               !t.FontName.contains(u'&');
  if (storable && ReadTextOverlays(WriteTextOverlays(texts)) != texts) std::abort();

  const QList<PictureOverlayItem> pictures = ReadPictureOverlays(s);
  storable = true;
  for (const PictureOverlayItem& p : pictures) storable = storable && IsStorableOverlayPayload(p.FileName);
  if (storable && ReadPictureOverlays(WritePictureOverlays(pictures)) != pictures) std::abort();

  for (const QString& item : SplitOverlayItems(s)) {
    const auto parts = SplitOverlayItem(item);
    // Items that do not split are skipped; those that do must join back to exactly the same text.
    if (parts && parts->Join() != item) std::abort();
  }
  return 0;
}
