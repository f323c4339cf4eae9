#pragma once
// The filter graph a script builds: filters joined by their pads, and the
// text libavfilter parses. A pad read by several filters gets a split; the
// video result is labelled out0, the sound out1 (out0 when there is no
// picture), as the lavfi reader expects.
#include <QString>
#include <memory>
#include <vector>

namespace nv::script {

struct Filter;

struct Pad {
  std::shared_ptr<Filter> filter;
  int index = 0;
  bool video = true;
};

struct Filter {
  QString name;
  QString args;  // already escaped for the graph text
  std::vector<Pad> inputs;
  std::vector<bool> outputs;  // one entry per output pad: true for video
};

// One option value escaped for a filter's argument list ("\" before the
// characters the option parser and the graph parser read as syntax, and
// before white space, which both would trim).
QString EscapeOptionValue(const QString& value);

// "key=value:key=value" with every value escaped.
QString OptionList(const std::vector<std::pair<QString, QString>>& options);

// A filter with one output of the given kind on the given inputs.
Pad AddFilter(const QString& name, const QString& args, std::vector<Pad> inputs, bool video);

// A filter with several outputs (concat); returns its output pads.
std::vector<Pad> AddMultiFilter(const QString& name, const QString& args, std::vector<Pad> inputs,
                                const std::vector<bool>& outputs);

// The graph text for the given result pads; false with *err when the graph
// grows past a sane size.
bool GraphText(const Pad* video, const Pad* audio, QString* text, QString* err);

}  // namespace nv::script
