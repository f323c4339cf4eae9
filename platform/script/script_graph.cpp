#include "platform/script/script_graph.h"

#include <QStringList>
#include <map>
#include <set>

namespace nv::script {

namespace {
// More filters than any script of the converter makes; a bound for hostile ones.
constexpr size_t kMaxFilters = 4000;
}  // namespace

QString EscapeOptionValue(const QString& value) {
  // First for the option parser (quote, backslash, ":" between options),
  // then for the graph parser (also brackets, "," and ";").
  auto escape = [](const QString& s, const QString& special) {
    QString r;
    r.reserve(s.size() * 2);
    for (QChar c : s) {
      if (special.contains(c) || c.isSpace()) r += u'\\';
      r += c;
    }
    return r;
  };
  return escape(escape(value, QStringLiteral("\\':")), QStringLiteral("\\'[],;"));
}

QString OptionList(const std::vector<std::pair<QString, QString>>& options) {
  QStringList parts;
  for (const auto& [k, v] : options) parts << k + u'=' + EscapeOptionValue(v);
  return parts.join(u':');
}

Pad AddFilter(const QString& name, const QString& args, std::vector<Pad> inputs, bool video) {
  return AddMultiFilter(name, args, std::move(inputs), {video}).front();
}

std::vector<Pad> AddMultiFilter(const QString& name, const QString& args, std::vector<Pad> inputs,
                                const std::vector<bool>& outputs) {
  auto f = std::make_shared<Filter>();
  f->name = name;
  f->args = args;
  f->inputs = std::move(inputs);
  f->outputs = outputs;
  std::vector<Pad> pads;
  for (size_t i = 0; i < outputs.size(); ++i) pads.push_back({f, int(i), outputs[i]});
  return pads;
}

bool GraphText(const Pad* video, const Pad* audio, QString* text, QString* err) {
  // Filters in an order where every filter follows those it reads from.
  std::vector<const Filter*> order;
  std::map<const Filter*, int> ids;
  std::map<std::pair<const Filter*, int>, int> readers;
  std::vector<const Filter*> stack;
  std::set<const Filter*> seen;
  std::vector<Pad> results;
  if (video) results.push_back(*video);
  if (audio) results.push_back(*audio);
  for (const Pad& r : results) {
    ++readers[{r.filter.get(), r.index}];
    // Depth-first, without recursion: a filter is placed once all its inputs are.
    std::vector<std::pair<const Filter*, size_t>> work{{r.filter.get(), 0}};
    while (!work.empty()) {
      auto& [f, next] = work.back();
      if (next == 0 && seen.count(f)) {
        work.pop_back();
        continue;
      }
      if (next < f->inputs.size()) {
        const Filter* in = f->inputs[next++].filter.get();
        if (!seen.count(in)) work.push_back({in, 0});
        continue;
      }
      seen.insert(f);
      ids[f] = int(order.size());
      order.push_back(f);
      for (const Pad& p : f->inputs) ++readers[{p.filter.get(), p.index}];
      work.pop_back();
      if (order.size() > kMaxFilters) {
        *err = QStringLiteral("the script builds too large a picture chain");
        return false;
      }
    }
  }

  QStringList chains;
  // The label each reader of a pad takes next; pads read more than once are split.
  std::map<std::pair<const Filter*, int>, int> taken;
  auto label = [&](const Filter* f, int pad) { return QStringLiteral("s%1_%2").arg(ids[f]).arg(pad); };
  auto take = [&](const Pad& p) {
    const auto key = std::make_pair(p.filter.get(), p.index);
    const QString base = label(p.filter.get(), p.index);
    if (readers[key] <= 1) return QStringLiteral("[%1]").arg(base);
    return QStringLiteral("[%1_%2]").arg(base).arg(taken[key]++);
  };
  for (const Filter* f : order) {
    QString s;
    for (const Pad& p : f->inputs) s += take(p);
    s += f->name;
    if (!f->args.isEmpty()) s += u'=' + f->args;
    for (size_t i = 0; i < f->outputs.size(); ++i) s += QStringLiteral("[%1]").arg(label(f, int(i)));
    chains << s;
    for (size_t i = 0; i < f->outputs.size(); ++i) {
      const int n = readers[{f, int(i)}];
      // An output nobody reads still needs an end, or the graph does not configure.
      if (n == 0)
        chains << QStringLiteral("[%1]%2").arg(label(f, int(i)), f->outputs[i] ? "nullsink" : "anullsink");
      if (n <= 1) continue;
      QString split =
          QStringLiteral("[%1]%2=%3").arg(label(f, int(i)), f->outputs[i] ? "split" : "asplit").arg(n);
      for (int k = 0; k < n; ++k) split += QStringLiteral("[%1_%2]").arg(label(f, int(i))).arg(k);
      chains << split;
    }
  }
  int out = 0;
  for (const Pad& r : results)
    chains << take(r) + (r.video ? "null" : "anull") + QStringLiteral("[out%1]").arg(out++);
  *text = chains.join(QStringLiteral(";\n"));
  return true;
}

}  // namespace nv::script
