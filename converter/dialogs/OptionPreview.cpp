// The editor's preview: the item's file played with the edits shown live
// (mirror, negate, vertical flip, brightness, hue, saturation, the channel
// choice and the crop shading), with play/pause, stop and a position slider.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "converter/core/EditorParts.h"
#include "converter/core/Languages.h"
#include "converter/core/Probe.h"
#include "converter/core/ScriptWriter.h"
#include "converter/dialogs/OptionFrm.h"
#include "platform/media/player.h"
#include "platform/media/player_view.h"

namespace zentor {

using namespace lang;

namespace {

// The crop edges on the picture as the preview shows it, turned or not.
TCropEdges ShownCropEdges(const TfrmOption& d) {
  return TurnedCropEdges(
      {d.edtCropTop->value(), d.edtCropBottom->value(), d.edtCropLeft->value(), d.edtCropRight->value()},
      d.cmbRotate->currentIndex());
}

}  // namespace

void TfrmOption::CreatePreview(QVBoxLayout* top) {
  ScreenPreview = new nv::TPlayerView(this);
  ScreenPreview->setObjectName(QStringLiteral("ScreenPreview"));
  ScreenPreview->setFixedHeight(250);
  top->insertWidget(1, ScreenPreview);  // between the input file and the tabs
  auto* row = new QHBoxLayout;
  btnPlay = new QPushButton(QStringLiteral("▶"), this);
  btnPlay->setToolTip(Hint_PlayHint);
  btnStop = new QPushButton(QStringLiteral("■"), this);
  btnStop->setToolTip(Hint_StopPreHint);
  trcPreview = new QSlider(Qt::Horizontal, this);
  trcPreview->setRange(0, 0);
  lblCurrentPTS = new QLabel(QStringLiteral("00:00:00.000/00:00:00.000"), this);
  // A long message never takes the room of the buttons and the track; its
  // end (the reason) shows, the whole of it in the tooltip.
  lblCurrentPTS->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(btnPlay);
  row->addWidget(btnStop);
  row->addWidget(trcPreview, 1);
  row->addWidget(lblCurrentPTS);
  top->insertLayout(2, row);
  pnlMarkers = new QWidget(this);
  pnlMarkers->setObjectName(QStringLiteral("pnlMarkers"));
  pnlMarkers->setFixedSize(474, 10);
  pnlMarkers->installEventFilter(this);
  top->insertWidget(3, pnlMarkers);

  FFPlayer1 = new nv::TFFPlayer(this);
  ScreenPreview->installEventFilter(this);
  ScreenPreview->setMouseTracking(true);
  connect(btnPlay, &QPushButton::clicked, this, &TfrmOption::btnPlayClick);
  connect(btnStop, &QPushButton::clicked, this, &TfrmOption::btnStopClick);
  connect(FFPlayer1, &nv::TFFPlayer::FileOpen, this, [this](qint64 duration, int w, int h) {
    FDuration = std::max<qint64>(duration, 0);
    {
      std::lock_guard<std::mutex> l(FLock);
      frameSize_ = QSize(w, h);
    }
    trcPreview->setRange(0, int(FDuration / 1000000));
    PlaceMarkers();
    UpdatePreviewSwitches();
    OverlayFileOpened();
    if (replayAt_ >= 0) FFPlayer1->Seek(replayAt_);
    else if (chkCutClip->isChecked() && StartPositionFrames > 0) FFPlayer1->Seek(StartPositionFrames);
    replayAt_ = -1;
  });
  connect(FFPlayer1, &nv::TFFPlayer::OpenFailed, this, [this](const QString& message) {
    // The window stays usable and says why there is no picture, in its
    // language; the player's own words go to the log.
    ShowPlayerFailure(message);
    btnPlay->setEnabled(true);
  });
  connect(FFPlayer1, &nv::TFFPlayer::PositionChanged, this, [this](qint64 us) {
    FCurrentPTS = us;
    if (!overlayPlaced_) PlaceOverlayRects();
    lblCurrentPTS->setText(FormatTimestamp(us) + '/' + FormatTimestamp(FDuration));
    lblCurrentPTS->setToolTip(QString());
    if (!trcPreview->isSliderDown() && us >= 0 && FDuration > 0) {
      const QSignalBlocker b(trcPreview);
      trcPreview->setValue(int(us / 1000000));
    }
  });
  connect(FFPlayer1, &nv::TFFPlayer::StateChanged, this, [this](int state) {
    const bool playing = state == nv::TFFPlayer::psPlay || state == nv::TFFPlayer::psResume;
    btnPlay->setText(playing ? QStringLiteral("❚❚") : QStringLiteral("▶"));
    // At the end the preview waits paused on its first picture, so that the
    // next Play plays it again (the end itself would only take the pause);
    // paused first, the seek brings the time label back to the start too.
    if (state == nv::TFFPlayer::psEnd) {
      const QSignalBlocker b(trcPreview);
      trcPreview->setValue(0);
      FFPlayer1->TogglePause();
      FFPlayer1->Seek(0, nv::TFFPlayer::sfBackward | nv::TFFPlayer::sfAnyFrame);
    }
  });
  // A dragged or released thumb or a click on the track moves the preview
  // there (whole seconds; no division by a zero maximum).
  auto seek = [this] {
    if (trcPreview->maximum() > 0 && FFPlayer1->Opened())
      FFPlayer1->Seek(FDuration * trcPreview->sliderPosition() / trcPreview->maximum());
  };
  connect(trcPreview, &QSlider::sliderMoved, this, seek);
  connect(trcPreview, &QSlider::sliderReleased, this, seek);
  connect(trcPreview, &QSlider::actionTriggered, this, [this, seek](int action) {
    if (action != QAbstractSlider::SliderMove) QMetaObject::invokeMethod(this, seek, Qt::QueuedConnection);
  });

  FFPlayer1->OnFrameHook([this](nv::TPlanarPicture& pic, int64_t) {
    std::lock_guard<std::mutex> l(FLock);
    if (!R.isEmpty()) ShadeCrop(pic.Data[0], pic.Linesize[0], pic.Width, pic.Height, R);
  });
  // Player's video thread, every picture: the picture is changed in place.
  FFPlayer1->OnVideoHook([this](QImage& bmp, int64_t pts) {
    if (mirror_) bmp.mirror(true, false);
    if (negate_) bmp.invertPixels(QImage::InvertRgba);
    DrawOverlayPreview(bmp, pts);
  });
  FFPlayer1->OnAudioHook([this](int64_t, int16_t* samples, int size, int, int channels) {
    if (channels != 2) return;
    const int silent = channel_ == 2 ? 0 : 1;  // the right channel alone silences the left
    for (int i = 0; i + 1 < size / 2; i += 2) samples[i + silent] = 0;
  });

  for (QCheckBox* c : {chkHoriFlip, chkNegate, chkVertFlip, chkCrop})
    connect(c, &QCheckBox::toggled, this, &TfrmOption::UpdatePreviewSwitches);
  for (QSpinBox* s : {edtCropTop, edtCropBottom, edtCropLeft, edtCropRight})
    connect(s, &QSpinBox::valueChanged, this, &TfrmOption::UpdatePreviewSwitches);
  connect(cmbRotate, &QComboBox::currentIndexChanged, this, &TfrmOption::RePlay);
  connect(rgAudioFilter, &QComboBox::currentIndexChanged, this, &TfrmOption::UpdatePreviewSwitches);
  connect(trbBrightness, &QSlider::valueChanged, this,
          [this](int v) { SendHue(QStringLiteral("b"), v / 10.0); });
  connect(trbSaturation, &QSlider::valueChanged, this,
          [this](int v) { SendHue(QStringLiteral("s"), v / 10.0); });
  connect(trbHue, &QSlider::valueChanged, this,
          [this](int v) { SendHue(QStringLiteral("H"), v / 100.0 * std::numbers::pi); });
}

void TfrmOption::SendHue(const QString& command, double value) {
  if (FFPlayer1->Opened())
    FFPlayer1->SendVideoFilterCommand(QStringLiteral("hue"), command, QString::number(value, 'f', 2));
}

QString TfrmOption::PreviewFilters() const {
  QString f = QString::asprintf("hue=b=%.2f:s=%.2f:H=%.2f", trbBrightness->value() / 10.0,
                                trbSaturation->value() / 10.0, trbHue->value() / 100.0 * std::numbers::pi);
  if (cmbRotate->currentIndex() > 0) f += QString::asprintf(", transpose=%d", cmbRotate->currentIndex());
  return f;
}

QRect TfrmOption::CropRect() const {
  std::lock_guard<std::mutex> l(FLock);
  return R;
}

void TfrmOption::UpdatePreviewSwitches() {
  // The conversion flips before it turns, the preview after: turned a
  // quarter, a flip one way is the other flip after the turn.
  const bool turned = cmbRotate->currentIndex() > 0;
  const bool vertical = (turned ? chkHoriFlip : chkVertFlip)->isChecked();
  mirror_ = (turned ? chkVertFlip : chkHoriFlip)->isChecked();
  negate_ = chkNegate->isChecked();
  channel_ = rgAudioFilter->currentIndex();
  {
    std::lock_guard<std::mutex> l(FLock);
    const QSize f = frameSize_;
    const TCropEdges e = ShownCropEdges(*this);
    R = chkCrop->isChecked() && f.isValid()
            ? QRect(e.Left, e.Top, f.width() - e.Left - e.Right, f.height() - e.Top - e.Bottom)
            : QRect();
  }
  FFPlayer1->SetVerticalFlip(vertical);
  FFPlayer1->SetVideoHook(mirror_ || negate_ || OverlaysOn());
  FFPlayer1->SetFrameHook(chkCrop->isChecked());
  FFPlayer1->SetAudioHook(channel_ > 0);
  // The hooks draw only on pictures being made: a still picture is made
  // again where it stands, so the crop frame and the flips show at once.
  const int state = FFPlayer1->State();
  if (FFPlayer1->Opened() &&
      (state == nv::TFFPlayer::psPause || state == nv::TFFPlayer::psStep || state == nv::TFFPlayer::psEnd))
    FFPlayer1->Seek(FFPlayer1->Position(), nv::TFFPlayer::sfBackward | nv::TFFPlayer::sfAnyFrame);
}

QRect TfrmOption::CropScreenRect() const {
  const QRect video = FFPlayer1->DisplayRect();
  QSize f;
  {
    std::lock_guard<std::mutex> l(FLock);
    f = frameSize_;
  }
  // The shading is drawn before the picture is flipped; the screen shows it flipped.
  const TCropEdges e = FlippedCropEdges(ShownCropEdges(*this), FFPlayer1->VerticalFlip(), mirror_);
  return zentor::CropScreenRect(video, f.width(), f.height(), e.Top, e.Bottom, e.Left, e.Right);
}

bool TfrmOption::CropMouse(QEvent* event) {
  const QEvent::Type t = event->type();
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
    return false;
  if (!chkCrop->isChecked() || !FFPlayer1->Opened()) {
    ScreenPreview->unsetCursor();
    return false;
  }
  const QRect video = FFPlayer1->DisplayRect();
  const QRect r = CropScreenRect();
  const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
  const int x = p.x() - r.left(), y = p.y() - r.top();
  const int zone = r.adjusted(0, 0, 1, 1).contains(p) ? CropHitZone(x, y, r.width(), r.height()) : 0;
  static const Qt::CursorShape cursors[10] = {
      Qt::ArrowCursor,     Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor, Qt::SizeHorCursor,
      Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor, Qt::SizeHorCursor,   Qt::SizeAllCursor};
  if (t == QEvent::MouseButtonPress) {
    Old_X = x, Old_Y = y;
    iResizing = zone;
    return zone != 0;
  }
  if (t == QEvent::MouseButtonRelease) {
    iResizing = 0;
    return false;
  }
  ScreenPreview->setCursor(cursors[iResizing ? iResizing : zone]);
  if (iResizing == 0 || static_cast<QMouseEvent*>(event)->buttons() != Qt::LeftButton || video.isEmpty())
    return false;
  const QRect n = CropDrag(r, iResizing, x, y, Old_X, Old_Y, video);
  QSize f;
  {
    std::lock_guard<std::mutex> l(FLock);
    f = frameSize_;
  }
  // Screen pixels back to frame pixels; the spins follow the rectangle.
  auto frameX = [&](int sx) {
    return int(std::lround(double(sx - video.left()) * f.width() / video.width()));
  };
  auto frameY = [&](int sy) {
    return int(std::lround(double(sy - video.top()) * f.height() / video.height()));
  };
  const int left = frameX(n.left()), top = frameY(n.top());
  const int right = f.width() - frameX(n.left() + n.width()),
            bottom = f.height() - frameY(n.top() + n.height());
  {
    // Only the edges the zone moves are taken, so the others keep their
    // exact values through the screen's rounding; the spins hold the
    // file's edges, the preview may show it turned and flipped.
    const bool vertical = FFPlayer1->VerticalFlip(), mirror = mirror_;
    TCropEdges e = FlippedCropEdges(ShownCropEdges(*this), vertical, mirror);
    const int z = iResizing;
    if (z == 9 || z == 1 || z == 7 || z == 8) e.Left = std::max(0, left);
    if (z == 9 || z == 1 || z == 2 || z == 3) e.Top = std::max(0, top);
    if (z == 9 || z == 3 || z == 4 || z == 5) e.Right = std::max(0, right);
    if (z == 9 || z == 5 || z == 6 || z == 7) e.Bottom = std::max(0, bottom);
    e = FileCropEdges(FlippedCropEdges(e, vertical, mirror), cmbRotate->currentIndex());
    const QSignalBlocker b1(edtCropLeft), b2(edtCropTop), b3(edtCropRight), b4(edtCropBottom);
    edtCropLeft->setValue(e.Left);
    edtCropTop->setValue(e.Top);
    edtCropRight->setValue(e.Right);
    edtCropBottom->setValue(e.Bottom);
  }
  UpdatePreviewSwitches();
  return true;
}

void TfrmOption::PlaceMarkers() {
  const int64_t max = trcPreview->maximum();
  StartMarker = FStartTime == INT64_MAX ? -1 : StartMarkerLeft(FStartTime, max);
  EndMarker = FEndTime <= 0 ? 467 : EndMarkerLeft(FEndTime, max);
  pnlMarkers->update();
}

bool TfrmOption::MarkerEvent(QEvent* event) {
  if (event->type() == QEvent::Paint) {
    QPainter p(pnlMarkers);
    p.fillRect(QRect(StartMarker + kMarkerWidth, 3, std::max(0, EndMarker - StartMarker - kMarkerWidth), 4),
               QColor(0x3C, 0x8C, 0xE6));
    p.fillRect(QRect(StartMarker, 0, kMarkerWidth, 8), QColor(0x2E, 0xA0, 0x44));
    p.fillRect(QRect(EndMarker, 0, kMarkerWidth, 8), QColor(0xD0, 0x40, 0x30));
    return true;
  }
  const QEvent::Type t = event->type();
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
    return false;
  const int x = int(static_cast<QMouseEvent*>(event)->position().x());
  if (t == QEvent::MouseButtonPress) {
    obj.clear();
    if (x >= EndMarker && x < EndMarker + kMarkerWidth) obj = QStringLiteral("end"), grip_ = x - EndMarker;
    if (x >= StartMarker && x < StartMarker + kMarkerWidth)
      obj = QStringLiteral("start"), grip_ = x - StartMarker;
    if (!obj.isEmpty() && FFPlayer1->State() == nv::TFFPlayer::psPlay) FFPlayer1->Pause();
    return !obj.isEmpty();
  }
  if (t == QEvent::MouseButtonRelease) {
    obj.clear();
    return false;
  }
  const int64_t max = trcPreview->maximum();
  if (obj.isEmpty() || max <= 0) return false;  // a file under a second keeps its markers home
  // Times set by dragging fall on whole seconds of the slider.
  const bool start = obj == QLatin1String("start");
  const int left = start ? DragStartMarker(x, grip_, EndMarker) : DragEndMarker(x, grip_, StartMarker);
  const double fraction = start ? (left + 1) / double(kTrackLength) : (left - 8) / double(kTrackLength);
  const int64_t value = std::llround(max * fraction);
  const int64_t at = FDuration * value / max;
  (start ? StartMarker : EndMarker) = left;
  trcPreview->setValue(int(value));
  if (FFPlayer1->Opened()) FFPlayer1->Seek(at);
  if (start) {
    FStartTime = at, StartPositionFrames = at;
    edtStartTime->setText(FormatTimestamp(at));
  } else {
    FEndTime = at;
    edtEndTime->setText(FormatTimestamp(at));
  }
  int64_t s = 0, e = 0;
  chkCutClip->setEnabled(ReadTimeField(edtStartTime->text(), &s) && ReadTimeField(edtEndTime->text(), &e) &&
                         s < e && e > 0);
  TimeTextChanged();
  pnlMarkers->update();
  return true;
}

void TfrmOption::btnPlayClick() {
  if (FFPlayer1->Opened()) {
    FFPlayer1->TogglePause();
    return;
  }
  // A merged item has no single file to show; a file that is gone is said.
  if (EditFileIndex == nkMerged) return;
  if (!QFileInfo(fFileName).isFile()) {
    ShowPreviewMessage(lang::Messages_NoSuchFile.arg(fFileName));
    return;
  }
  // The item's file, or the preview script when the file alone would not
  // show what the conversion makes.
  QString error;
  const QString file = GetPreviewFileName(&error);
  if (file.isEmpty()) {
    ShowPreviewMessage(error);
    return;
  }
  FFPlayer1->VideoFilters = PreviewFilters();
  FFPlayer1->Deinterlace = true;
  UpdatePreviewSwitches();
  EnableEditing(false);  // until the file is open or has failed
  if (!FFPlayer1->TryOpen(file, ScreenPreview)) {
    ShowPlayerFailure(FFPlayer1->LastErrMsg());
    EnableEditing(true);
  }
}

void TfrmOption::RePlay() {
  // A preview that could not open tries again with the changed setting (a
  // subtitle's charset may be what it lacked); before the window shows, the
  // controls are only being filled.
  if (!isVisible()) return;
  const int64_t at = FFPlayer1->Opened() ? FFPlayer1->Position() : -1;
  btnStopClick();
  replayAt_ = at;
  btnPlayClick();
}

void TfrmOption::ShowPlayerFailure(const QString& words) {
  if (LogLine && !words.isEmpty()) LogLine(words);
  const QString text = MediaErrorText(FFPlayer1->LastErrCode());
  ShowPreviewMessage(text.isEmpty() ? words : text);
}

void TfrmOption::ShowPreviewMessage(const QString& text) {
  lblCurrentPTS->setToolTip(text);
  const int room = lblCurrentPTS->width();
  lblCurrentPTS->setText(room > 0 ? lblCurrentPTS->fontMetrics().elidedText(text, Qt::ElideLeft, room)
                                  : text);
}

void TfrmOption::btnStopClick() {
  FFPlayer1->Stop(true);
  FDuration = 0;
  EnableEditing(true);  // no opening is pending any more
}

void TfrmOption::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  trcPreview->setRange(0, 0);
  PlaceMarkers();  // home until the file's length is known
  lblCurrentPTS->setText(QStringLiteral("00:00:00.000/00:00:00.000"));
  btnPlayClick();
}

void TfrmOption::hideEvent(QHideEvent* e) {
  btnStopClick();
  if (!PreviewContext.TempFolder.isEmpty()) DeleteTempFile(PreviewContext.TempFolder);
  QDialog::hideEvent(e);
}

}  // namespace zentor
