#pragma once
// Zentor's main window for the run tests: its folders in a temporary place, a
// fake power control, and every message and question answered here.
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "converter/main/ProgressFrm.h"
#include "converter/main/ZentorFrm.h"
#include "converter/main/TaskListView.h"
#include "platform/desktop/power.h"
#include "tests/converter/fake_pool_encoder.h"
#include "tests/converter/zentor_fixtures.h"

namespace zentortest {

using zentor::kOptionsFileName;
using zentor::TfrmMain;
using zentor::TTaskNode;
using zentor::TZentorStartup;

const QString kBin = QStringLiteral(NORVANE_BINARY_DIR "/bin/");
const QString kMp4 = "C||K||T||mp4||0&MP4@320*240&h264&25&800&44100&aac&2&128+";
const QString kAvi = "C||K||T||avi||1&AVI@Original&mpeg4&Original&1000&44100&mp3&2&128+";
const QString kMp3 = "C||K||T||mp3||0&MP3@&&&0&44100&mp3&2&128+";

struct FakePower : nv::desktop::IPowerControl {
  std::vector<nv::desktop::TPowerAction> asked;
  bool Request(nv::desktop::TPowerAction a, QString*) override {
    asked.push_back(a);
    return true;
  }
};

// The main window with its folders in a temporary place, a fake power
// control, and every message and question answered here.
struct RunWindow {
  QTemporaryDir data, docs;
  std::unique_ptr<TfrmMain> w;
  QStringList messages, questions;
  bool answer = true;
  FakePower* power = nullptr;
  FakeFactory* factory = nullptr;

  // online: writes the settings file first (the service addresses) and
  // starts the online services with the window.
  explicit RunWindow(bool fake, const std::function<void(const QString& optionsFile)>& online = {}) {
    TZentorStartup s;
    s.ProgramFolder = kBin;
    s.ConfigFolder = data.path() + "/";
    s.DataFolder = data.path() + "/";
    s.ExecutablePath = kBin + "Zentor";
    s.ServeWindowClass = false;
    s.OnlineServices = bool(online);
    if (online) online(data.filePath(kOptionsFileName));
    s.DocumentsFolder = docs.path();
    w = std::make_unique<TfrmMain>(s);
    w->MessageHook = [this](const QString& text) { messages << text; };
    w->QuestionHook = [this](const QString& text) {
      questions << text;
      return answer;
    };
    auto p = std::make_unique<FakePower>();
    power = p.get();
    w->PowerControl = std::move(p);
    if (fake) {
      auto f = std::make_unique<FakeFactory>();
      factory = f.get();
      w->EncoderFactory = std::move(f);
    }
    w->Options.AutoOpt = false;
    w->show();
  }
  ~RunWindow() {
    if (w->Converting) {
      answer = true;
      w->menuMailnStopAllClick();
      WaitFor([&] { return !w->Converting; });
    }
    w->close();
  }
  TTaskNode* AddItem(const QString& name) { return zentortest::AddProbedItem(*w->List, name, kMp4); }
  void Select(TTaskNode* n) {
    w->vsttree->selectionModel()->select(w->List->IndexOf(n),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Picks are set up on picker threads: delivers events until none is in
  // flight and the run's posted steps are done.
  void Settle() {
    ASSERT_TRUE(WaitFor([&] {
      Drain();
      return !w->Pool || !w->Pool->Picking();
    }));
    Drain();
  }
  // The tab of e's task, made as the engine's previewer makes it with the
  // task's first frame.
  zentor::TTabPreviewer* ShowTab(FakeEncoder* e) {
    nv::TFFmpeg* t = e->Task(0);
    auto* pv = new zentor::TTabPreviewer(t->FPagectrl.data(), t->FfileName, t->FTabSheetShowEvent);
    QImage frame(160, 120, QImage::Format_ARGB32);
    frame.fill(Qt::darkCyan);
    pv->PaintFrame(frame, 1, 0);
    Settle();
    return pv;
  }
  void FinishAll() {
    for (int i = 0; i < 50 && w->Converting; ++i) {
      for (FakeEncoder* e : factory->Running()) e->Finish();
      Settle();
    }
  }
};

}  // namespace zentortest
