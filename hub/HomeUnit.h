#pragma once
// Halvik's home window: three large picture buttons that start the suite's
// modules from the hub's folder, and a small one that opens the product page.
// While a module runs the hub hides; it comes back when the module ends.
#include "platform/suite/window.h"
#include "platform/ui/pngimageview.h"

#include <QLabel>
#include <QMargins>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace hub {

// The product page on the suite's site.
inline constexpr char kProductPage[] = "norvane-video-converter-cobalt.html";

inline constexpr char kHubCaption[] = "Halvik(Cobalt)";

class TfrmHome : public QWidget {
  Q_OBJECT
 public:
  // programFolder: where the modules are looked for; empty means the folder
  // of the executable.
  explicit TfrmHome(const QString& programFolder = QString(), QWidget* parent = nullptr);
  ~TfrmHome() override;

  // The hub's folder with a trailing separator.
  QString ProgramFolder;

  QLabel* ImageLoge = nullptr;
  QLabel* BevelImage = nullptr;
  QLabel* BtnBGImage1 = nullptr;
  QLabel* BtnBGImage2 = nullptr;
  QLabel* BtnBGImage3 = nullptr;
  nv::ui::PngImageView* btnVideoConverter = nullptr;
  nv::ui::PngImageView* btnDVDConverter = nullptr;
  nv::ui::PngImageView* btnMTVConverter = nullptr;
  nv::ui::PngImageView* btnHome = nullptr;
  nv::ui::PngImageList* spPngImageListLargeBtn = nullptr;
  nv::ui::PngImageList* spPngImageListSmallBtn = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;

  // The window class the modules find the hub by; false when it could not be
  // served (another hub window exists).
  bool WindowClassRegistered() const;

  // Message handlers (run on the UI thread).
  void WMActivateMe();
  void WMHideWin();
  void WMShowWin(qint32 left, qint32 top);
  void WMCloseWin();

  void btnVideoConverterClick();
  void btnDVDConverterClick();
  void btnMTVConverterClick();
  void btnHomeClick();

  // Shared by every picture button; each acts on the button that raised it.
  void btnHomeMouseMove(nv::ui::PngImageView* sender);
  void btnHomeMouseDown(nv::ui::PngImageView* sender, Qt::MouseButton button);
  void btnHomeMouseUp(nv::ui::PngImageView* sender, Qt::MouseButton button);
  void btnHomeMouseLeave(nv::ui::PngImageView* sender);

  // Starts ProgramFolder + file with the hub's handle; false when it cannot
  // be started (nothing else happens then).
  bool StartModule(const QString& file);

 signals:
  // A started module's process has ended and the hub showed itself.
  void ModuleEnded();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void CreateParams();
  void FormCreate(const QString& programFolder);
  void SetupImages();
  void WireButton(nv::ui::PngImageView* button);
  void ShowAfterModule();
  // The margins of the frame the window system gives the window: its own
  // while it is framed, else the last it had.
  QMargins FrameMargins();
  // Once shown and framed again, the frame goes where it was asked to.
  void PlaceFrameOnceFramed();

  nv::suite::WindowClass* windowClass_ = nullptr;
  QMargins knownMargins_;
  std::optional<QPoint> pendingFrameAt_;  // placed while unframed
  QTimer* frameWait_ = nullptr;  // looks again for the frame of the shown window
  int frameWaits_ = 0;
};

}  // namespace hub
