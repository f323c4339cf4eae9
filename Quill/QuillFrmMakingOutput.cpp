// What a run takes from the rest of the main window: the output values of the
// chosen profile, the output choice dialog with the lists' totals, and the
// album settings.
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "Quill/QuillFrm.h"
#include "Quill/QuillFrmMaking.h"
#include "Quill/core/Languages.h"
#include "Quill/lyrics/Lyrics.h"
#include "Quill/profiles/OutputOptions.h"
#include "Quill/profiles/ProfileString.h"
#include "Quill/ui/OutputSession.h"
#include "Quill/ui/SelectFrm.h"
#include "platform/base/format.h"

namespace quill {

bool MakingOutputFromProfile(const QString& profile, TMakingOutput& out, QString* error) {
  nv::TOutputOptions options;
  TOutputProfileValues L;
  if (!SetOutputOptions(&options, profile, &L, error)) return false;
  out = TMakingOutput{};
  out.Ext = L.LFileExt;
  out.LFrameSize = L.LFrameSize;
  out.LFrameRate = L.LFrameRate;
  out.LVideoCodec = L.LVideoCodec;
  out.LAudioCodec = L.LAudioCodec;
  out.LAudioBitrate = L.LAudioBitrate;
  out.LAudioChannels = L.LAudioChannels;
  out.LAudioSampleRate = L.LAudioSampleRate;
  out.LForceFormat = L.LForceFormat;
  out.LVClass = L.LVClass;
  // The target presets stay first in the option text, as the profile put them.
  out.TargetOptions = options.Options.trimmed();
  out.AspectText = [](double ratio) { return AspectRatioText(0, ratio); };
  return true;
}

TOutputChoice TMakingControl::ShowOutputChoice(const TOutputChoiceRequest& req) {
  TOutputSession session = w_->OutputSession();
  session.Album = &w_->Album;
  session.MusicCount = req.MusicCount;
  TfrmSelect dlg(session, w_);
  dlg.lblImageTotal->setText(nv::Format(lang::Selectfrm_ImageTotal1, FormatDurationText(req.VideoDuration),
                                        req.PicCount - req.AddVideoCount, req.AddVideoCount));
  if (req.MusicCount < 1) {
    dlg.gbPicFirst->hide();
    dlg.gbMusicFirst->hide();
    dlg.spPngImageView3->hide();
    dlg.lblMusicTotal->setText(lang::Selectfrm_NoMusic);
    dlg.lblImageMusic->hide();
  } else {
    dlg.lblMusicTotal->setText(
        nv::Format(lang::Selectfrm_MusicTotal, FormatDurationText(req.AudioDuration), req.MusicCount));
    const bool picturesLonger = req.AudioDuration < req.VideoDuration;
    dlg.gbPicFirst->setVisible(picturesLonger);
    dlg.gbMusicFirst->setVisible(!picturesLonger);
    dlg.lblImageMusic->setText(picturesLonger
                                   ? nv::Format(QStringLiteral("%s : %s"), lang::Selectfrm_ImageMusic,
                                                FormatDuration(1, req.VideoDuration - req.AudioDuration))
                                   : nv::Format(QStringLiteral("%s : %s"), lang::Selectfrm_ImageMusic1,
                                                FormatDuration(1, req.AudioDuration - req.VideoDuration)));
    // The picture times cannot be fitted when only video slides could be changed.
    const bool fixed = req.PicCount == req.AddVideoCount || req.VDuration >= req.AudioDuration;
    dlg.RadioButton[omShortenPictures]->setEnabled(!fixed);
    dlg.RadioButton[omLengthenPictures]->setEnabled(!fixed);
  }
  dlg.exec();
  return {dlg.Tag, w_->State().OutputFileName};
}

}  // namespace quill
