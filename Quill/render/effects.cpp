/*
 * Holds the table of the 177 transitions in style order, with lookups from number to entry, from
 * name to number and from number to list text. EffectExtents turns a picture size and a progress
 * percent into the X and Y extents handed to every routine. EffectNone, the last entry, is the
 * only routine defined here; the others come from the family files. A caller picks an entry by
 * style, computes the extents for the step, then calls the entry's Proc with the old picture in
 * Display.
 */
#include "Quill/render/effects.h"
#include "platform/base/numbers.h"

namespace nv {

// Names are the texts the editor shows; trailing blanks and the three
// repeated names are part of them.
const std::array<TEffect, EffectCount> Effects = {{
    {"从右展开", Effect1},  // 1
    {"从左展开", Effect2},  // 2
    {"从右滑入", Effect3},  // 3
    {"从左滑入", Effect4},  // 4
    {"从左展现", Effect5},  // 5
    {"从右展现", Effect6},  // 6
    {"从右拉进", Effect7},  // 7
    {"从左拉进", Effect8},  // 8
    {"向中间拉进（垂直）", Effect9},  // 9
    {"从中间张开（垂直）", Effect10},  // 10
    {"从中间揭示（垂直）", Effect11},  // 11
    {"两侧向中间揭示", Effect12},  // 12
    {"两侧向中间展开", Effect13},  // 13
    {"从左卷展", Effect14},  // 14
    {"从右卷展", Effect15},  // 15
    {"由右增建", Effect16},  // 16
    {"由左增建", Effect17},  // 17
    {"从下展开", Effect18},  // 18
    {"从上展开", Effect19},  // 19
    {"从下滑入", Effect20},  // 20
    {"从上滑入 ", Effect21},  // 21
    {"从上展现 ", Effect22},  // 22
    {"从下展现", Effect23},  // 23
    {"从下拉进", Effect24},  // 24
    {"从上拉进", Effect25},  // 25
    {"从中间拉进（水平）", Effect26},  // 26
    {"从中间张开（水平）", Effect27},  // 27
    {"从中间揭示（水平）", Effect28},  // 28
    {"上下向中间滑入", Effect29},  // 29
    {"上下向中间张合", Effect30},  // 30
    {"从上卷展", Effect31},  // 31
    {"从下卷展", Effect32},  // 32
    {"从下拉进", Effect33},  // 33
    {"从上拉进", Effect34},  // 34
    {"右下方展开", Effect35},  // 35
    {"右上方展开", Effect36},  // 36
    {"左上方展开", Effect37},  // 37
    {"左下方展开", Effect38},  // 38
    {"右下方飞入", Effect39},  // 39
    {"右上方飞入 ", Effect40},  // 40
    {"左上方飞入", Effect41},  // 41
    {"左下方飞入", Effect42},  // 42
    {"左上方展现", Effect43},  // 43
    {"左下方展现", Effect44},  // 44
    {"右下方展现", Effect45},  // 45
    {"右上方展现 ", Effect46},  // 46
    {"收缩到左上方显现", Effect47},  // 47
    {"收缩到左下方显现", Effect48},  // 48
    {"收缩到右下方显现", Effect49},  // 49
    {"收缩到右上方显现", Effect50},  // 50
    {"收缩到中间显现", Effect51},  // 51
    {"从中心展开", Effect52},  // 52
    {"从中心向边缘揭示", Effect53},  // 53
    {"从边缘向中心揭示", Effect54},  // 54
    {"四角向中心展现", Effect55},  // 55
    {"四角向中心展开", Effect56},  // 56
    {"四角向中心飞入", Effect57},  // 57
    {"左侧曲线显现", Effect58},  // 58
    {"右侧曲线显现", Effect59},  // 59
    {"右侧条纹式显现", Effect60},  // 60
    {"左侧条纹式显现", Effect61},  // 61
    {"左侧条纹右侧显现", Effect62},  // 62
    {"右侧条纹左侧显现", Effect63},  // 63
    {"两侧条纹式显现", Effect64},  // 64
    {"自右侧波纹", Effect65},  // 65
    {"自左侧波纹", Effect66},  // 66
    {"中间向左右波纹展开", Effect67},  // 67
    {"左右向中间波纹显示", Effect68},  // 68
    {"上端曲线显示", Effect69},  // 69
    {"下端曲线显示", Effect70},  // 70
    {"由下至上条纹式显现", Effect71},  // 71
    {"由上至下条纹式显现", Effect72},  // 72
    {"上端条纹下端显现", Effect73},  // 73
    {"下端条纹上端显现", Effect74},  // 74
    {"上下条纹式显现", Effect75},  // 75
    {"由下至上波纹显示", Effect76},  // 76
    {"由上至下波纹显示", Effect77},  // 77
    {"中间向上下波纹展开", Effect78},  // 78
    {"上下向中间波纹显示", Effect79},  // 79
    {"左上角曲线显现", Effect80},  // 80
    {"右上角曲线显现", Effect81},  // 81
    {"左下角曲线显现", Effect82},  // 82
    {"右下角曲线显现", Effect83},  // 83
    {"向外椭圆式显示", Effect84},  // 84
    {"向内椭圆形显示", Effect85},  // 85
    {"纵横交错式从右下角显示", Effect86},  // 86
    {"纵横交错式从右上角显示", Effect87},  // 87
    {"纵横交错式从左下角显示", Effect88},  // 88
    {"纵横交错式从左上角显示", Effect89},  // 89
    {"纵横交错式从左上角推开对角显现", Effect90},  // 90
    {"纵横交错式从左下角推开对角显现", Effect91},  // 91
    {"纵横交错式从右上角推开对角显现  ", Effect92},  // 92
    {"纵横交错式从右下角推开对角显现", Effect93},  // 93
    {"纵横交错式从上下右侧显示", Effect94},  // 94
    {"纵横交错式从上下左侧显示", Effect95},  // 95
    {"纵横交错式从左右下侧显示", Effect96},  // 96
    {"纵横交错式从左右上侧显示", Effect97},  // 97
    {"纵横交错式从左右下侧显示", Effect98},  // 98
    {"纵横交错式左下和右上对角显示", Effect99},  // 99
    {"下端和右侧水纹展开", Effect100},  // 100
    {"上端和右侧水纹展开", Effect101},  // 101
    {"下端和左侧水纹展开", Effect102},  // 102
    {"上端和左侧水纹展开", Effect103},  // 103
    {"右侧与中间向上下两端水纹展开", Effect104},  // 104
    {"左侧与中间向上下两端水纹展开", Effect105},  // 105
    {"下端与中间向左右水纹展开", Effect106},  // 106
    {"上端与中间向左右水纹展开", Effect107},  // 107
    {"中心向四周水纹展开", Effect108},  // 108
    {"四周向中心水纹展开", Effect109},  // 109
    {"左上角对角线式展现", Effect110},  // 110
    {"右上角对角线式展现", Effect111},  // 111
    {"左下角对角线式展现", Effect112},  // 112
    {"右下角对角线式展现", Effect113},  // 113
    {"左上与右下对角线逆时针扫视", Effect114},  // 114
    {"左上与右下对角线顺时针扫视", Effect115},  // 115
    {"顺时针回旋（4光束）", Effect116},  // 116
    {"逆时针回旋（4光束）", Effect117},  // 117
    {"三角碎片式", Effect118},  // 118
    {"淡入", Effect119},  // 119
    {"从左上旋转出", Effect120},  // 120
    {"从左下旋转出", Effect121},  // 121
    {"从右上旋转出", Effect122},  // 122
    {"从右下旋转出", Effect123},  // 123
    {"斑点式从右面显现", Effect124},  // 124
    {"斑点式从左面显现", Effect125},  // 125
    {"斑点式从下面显现", Effect126},  // 126
    {"斑点式从上面显现", Effect127},  // 127
    {"随机方格显现", Effect128},  // 128
    {"向右推进", Effect129},  // 129
    {"向左推进 ", Effect130},  // 130
    {"向右推进挤压 ", Effect131},  // 131
    {"向左推进挤压", Effect132},  // 132
    {"向下推进", Effect133},  // 133
    {"向上推进 ", Effect134},  // 134
    {"向下推进挤压", Effect135},  // 135
    {"向上推进挤压", Effect136},  // 136
    {"垂直百叶窗 ", Effect137},  // 137
    {"平行百叶窗 ", Effect138},  // 138
    {"左侧不规则百叶窗", Effect139},  // 139
    {"右侧不规则百叶窗", Effect140},  // 140
    {"上端不规则百叶窗", Effect141},  // 141
    {"下端不规则百叶窗", Effect142},  // 142
    {"矩形碎片式", Effect143},  // 143
    {"顺时针扫视", Effect144},  // 144
    {"逆时针扫视", Effect145},  // 145
    {"多个矩形从左侧显现到右侧消失", Effect146},  // 146
    {"多个矩形从右侧显现到左侧消失", Effect147},  // 147
    {"多个矩形从上端显现到下端消失", Effect148},  // 148
    {"多个矩形从下端显现到上端消失", Effect149},  // 149
    {"中心旋转矩形式", Effect150},  // 150
    {"中心旋转星形式", Effect151},  // 151
    {"螺旋矩形", Effect152},  // 152
    {"圆形碎片式", Effect153},  // 153
    {"从左V形展现", Effect154},  // 154
    {"从右V形展现 ", Effect155},  // 155
    {"从上V形展现", Effect156},  // 156
    {"从下V形展现 ", Effect157},  // 157
    {"水平蝴蝶结", Effect158},  // 158
    {"垂直蝴蝶结 ", Effect159},  // 159
    {"对交线交叉接入", Effect160},  // 160
    {"对角线交叉拉出", Effect161},  // 161
    {"水平锯齿拉开 ", Effect162},  // 162
    {"垂直锯齿拉开", Effect163},  // 163
    {"钻石碎片式 ", Effect164},  // 164
    {"从中心菱形式揭开", Effect165},  // 165
    {"向中心菱形式显现", Effect166},  // 166
    {"菱形盒子", Effect167},  // 167
    {"像素化", Effect168},  // 168
    {"溶解", Effect169},  // 169
    {"随机水平条", Effect170},  // 170
    {"随机垂直条 ", Effect171},  // 171
    {"反色过渡", Effect172},  // 172
    {"向右滑出 ", Effect173},  // 173
    {"向左滑出", Effect174},  // 174
    {"向下滑出", Effect175},  // 175
    {"向上滑出", Effect176},  // 176
    {"无", EffectNone},  // 177
}};

// Styles count from 1 while the array counts from 0: style 1 is Effects[0] and style 177 is
// Effects[176], the EffectNone entry. Both 0 and 178 give nullptr, so callers must check before
// calling Proc.
const TEffect* EffectByNumber(int style) {
  if (style < 1 || style > EffectCount) return nullptr;
  return &Effects[size_t(style - 1)];
}

// Scans linearly in style order, converting each stored UTF-8 name on every call. Names keep their
// trailing blanks, so the name of entry 21 typed without its blank finds nothing. Repeated names
// resolve to the lower number: entries 24 and 33 share a name, so the result is 24. Ignoring case
// only matters for Latin letters, such as the V in entries 154 to 157.
int EffectStyleByName(const QString& name) {
  for (int i = 0; i < EffectCount; ++i)
    if (QString::fromUtf8(Effects[size_t(i)].Name).compare(name, Qt::CaseInsensitive) == 0) return i + 1;
  // 0 is never a style, so it marks "not found".
  return 0;
}

// Style 7 gives "007 - " followed by its name; the three zero-padded digits keep every style up to
// 177 the same width in the list. An out-of-range style gives an empty text.
QString EffectListText(int style) {
  const TEffect* e = EffectByNumber(style);
  if (!e) return QString();
  return QStringLiteral("%1 - %2").arg(style, 3, 10, QLatin1Char('0')).arg(QString::fromUtf8(e->Name));
}

// Example for 640x480 at progress 50: the width branch gives X = 320 and Y = 320*480/640 = 240. A
// portrait 480x640 at progress 25 takes the other branch: Y = 160 and X = 160*480/640 = 120.
// Deriving the short side from the long one keeps X:Y at the picture's ratio at every step.
void EffectExtents(int W, int H, int Progress, int& X, int& Y) {
  // A zero or negative side gives zero extents, which routines must check before dividing by X or
  // Y. It also keeps the MulDiv calls below from dividing by a zero side.
  if (W <= 0 || H <= 0) {
    X = Y = 0;
    return;
  }
  // Equal sides take the else branch, so a square picture grows by its width.
  if (W < H) {
    Y = MulDiv(H, Progress, 100);
    X = MulDiv(Y, W, H);
  } else {
    X = MulDiv(W, Progress, 100);
    Y = MulDiv(X, H, W);
  }
}

// Ignores the size, extents and progress: every step simply shows the whole new picture.
void EffectNone(TBitmap& Display, const TBitmap& Image, int, int, int, int, int) { Display.Assign(Image); }

}  // namespace nv
