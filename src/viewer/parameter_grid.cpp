// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter rows of the main window.
#include "viewer/parameter_grid.h"

#include <algorithm>

#include <QButtonGroup>
#include <QInputEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

#include "model/parameter_panel.h"
#include "viewer/window_layout.h"

namespace kwel {

namespace {

QString indexedName(QStringView control, int index) {
  return control.toString() + u'_' + QString::number(index);
}

// Az, El and Illum: what a station frame or the orbit gives.
bool isStationRow(int index) {
  return index >= 100 && index <= 102;
}

}  // namespace

ParameterGrid::ParameterGrid(QWidget* clientArea)
    : QObject(clientArea), metrics_(layout::narrowWindowFont()) {
  const QFont font = layout::narrowWindowFont();
  for (const double points : layout::kBoxPointSizes) {
    const QFont boxFont = layout::narrowWindowFont(points);
    boxFonts_.push_back({boxFont, QFontMetrics(boxFont)});
  }
  auto make = [&font]<typename Widget>(Widget* widget, const QString& name,
                                       const layout::TwipRect& place) {
    widget->setObjectName(name);
    widget->setFont(font);
    widget->setGeometry(layout::pixelRect(place));
    return widget;
  };

  options_ = new QButtonGroup(this);
  options_->setExclusive(true);
  for (int i = 0; i < kParameterCount; ++i) {
    const layout::GridRow& g = layout::kGridRows[static_cast<std::size_t>(i)];
    Row& row = rowAt(i);
    row.name = make(new QLabel(clientArea), indexedName(u"Label1", i), g.name);
    if (layout::isCallRow(i)) {
      row.offWindow.background = layout::kWindowGrey;
    } else {
      row.option = make(new QRadioButton(clientArea), indexedName(u"Option1", i), g.option);
      options_->addButton(row.option, i);
      row.option->installEventFilter(this);
      row.value = make(new QLineEdit(clientArea), indexedName(u"Text1", i), g.value);
      row.value->setReadOnly(true);
      setValueBackground(i, layout::kWindowGrey);
    }
    if (layout::hasUnitLabel(i))
      row.unit = make(new QLabel(clientArea), indexedName(u"Label2", i), g.unit);
  }

  static constexpr std::array<QStringView, 3> kCallBoxNames{u"Text3", u"Text5", u"Text6"};
  for (std::size_t n = 0; n < callBoxes_.size(); ++n) {
    callBoxes_[n] =
        make(new QLineEdit(clientArea), kCallBoxNames[n].toString(), layout::kCallBoxes[n]);
    // A capture dropped here is meant for the window, not typed in as a path.
    callBoxes_[n]->setAcceptDrops(false);
  }

  connect(options_, &QButtonGroup::idClicked, this, [this](int index) {
    if (clickModifiers_ & Qt::ControlModifier)
      Q_EMIT optionToggled(index);
    else
      Q_EMIT optionClicked(index);
  });
}

bool ParameterGrid::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress: clickModifiers_ = static_cast<QInputEvent*>(event)->modifiers(); break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

void ParameterGrid::showNamesAndUnits(const ParameterPanel& panel) {
  for (int i = 0; i < kParameterCount; ++i) {
    const ParameterPanel::Row& source = panel.row(i);
    Row& row = rowAt(i);
    showText(row.name, source.name);
    if (row.unit) showText(row.unit, source.unit.value_or(QString()));
  }
}

void ParameterGrid::showValues(const ParameterPanel& panel, const QString& computedTip,
                               const ValueMarks* marks) {
  const bool computed = panel.stationOrigin() == StationOrigin::Orbit && !computedTip.isEmpty();
  for (int i = 0; i < kParameterCount; ++i) {
    Row& row = rowAt(i);
    if (!row.value) {
      row.offWindow.valueText = panel.row(i).valueText;
      continue;
    }
    const bool italic = computed && isStationRow(i);
    const ValueMark* mark = marks ? &(*marks)[static_cast<std::size_t>(i)] : nullptr;
    const QString& text = panel.row(i).valueText;
    // An empty box has no value to mark.
    if (!mark || mark->check.level == LimitLevel::None || text.isEmpty()) {
      showText(row.value, text, italic, italic ? computedTip : QString());
      setLimitLevel(i, LimitLevel::None);
      continue;
    }
    const QChar arrow = mark->check.side == LimitSide::High ? QChar(0x25B2) : QChar(0x25BC);
    showText(row.value, arrow + text, italic, italic ? computedTip + u'\n' + mark->tip : mark->tip);
    setLimitLevel(i, mark->check.level);
  }
  showText(callBoxes_[0], panel.callText1(), false, {});
  showText(callBoxes_[1], panel.callText2(), false, {});
  showText(callBoxes_[2], panel.callText3(), false, {});
}

void ParameterGrid::showText(QLabel* label, const QString& text) {
  if (label->text() == text) return;
  label->setText(text);
  tellWholeText(label, text, label->width(), metrics_);
}

void ParameterGrid::showText(QLineEdit* box, const QString& text, bool italic,
                             const QString& extraTip) {
  if (box->text() == text && box->font().italic() == italic &&
      (extraTip.isEmpty() || box->toolTip().endsWith(extraTip)))
    return;
  const int room = layout::textRoom(*box);
  // A counter cut short reads as another number: a value that does not fit
  // is written smaller rather than cut.
  const FittingFont& fitting = fittingFont(text, room);
  QFont font = fitting.font;
  font.setItalic(italic);
  if (box->font() != font) box->setFont(font);
  box->setText(text);
  // The beginning of a value that does not fit, not its end.
  box->setCursorPosition(0);
  tellWholeText(box, text, room, fitting.metrics, extraTip);
}

bool ParameterGrid::isComputed(int index) const {
  const Row& row = rowAt(index);
  return row.value && row.value->font().italic();
}

const ParameterGrid::FittingFont& ParameterGrid::fittingFont(const QString& text, int room) const {
  for (const FittingFont& candidate : boxFonts_)
    if (candidate.metrics.horizontalAdvance(text) <= room) return candidate;
  return boxFonts_.back();
}

// The elements' sizes are fixed by the layout, and some names and values are
// longer than their element even so: those tell the whole text in a tool tip.
void ParameterGrid::tellWholeText(QWidget* widget, const QString& text, int room,
                                  const QFontMetrics& metrics, const QString& extraTip) {
  QString tip = metrics.horizontalAdvance(text) > room ? text : QString();
  if (!extraTip.isEmpty()) tip = tip.isEmpty() ? extraTip : tip + u'\n' + extraTip;
  if (widget->toolTip() != tip) widget->setToolTip(tip);
}

void ParameterGrid::highlightRow(int index) {
  // An exclusive group keeps its checked button; it is let go for a moment so
  // that every other mark can be cleared.
  options_->setExclusive(false);
  for (int i = 0; i < kParameterCount; ++i) {
    if (i == index) continue;
    setValueBackground(i, layout::kUnchosenValue);
    Row& row = rowAt(i);
    if (row.option)
      row.option->setChecked(false);
    else
      row.offWindow.marked = false;
  }
  options_->setExclusive(true);
  setValueBackground(index, layout::kChosenValue);
}

void ParameterGrid::highlightRows(const std::vector<int>& rows) {
  options_->setExclusive(false);
  for (int i = 0; i < kParameterCount; ++i) {
    const bool charted = std::find(rows.begin(), rows.end(), i) != rows.end();
    setValueBackground(i, charted ? layout::kChosenValue : layout::kUnchosenValue);
    Row& row = rowAt(i);
    if (row.option)
      row.option->setChecked(charted);
    else
      row.offWindow.marked = charted;
  }
  // An exclusive group would take every mark but the last one set.
  options_->setExclusive(rows.size() <= 1);
}

void ParameterGrid::setMark(int index) {
  Row& row = rowAt(index);
  if (row.option)
    row.option->setChecked(true);
  else
    row.offWindow.marked = true;
}

bool ParameterGrid::isMarked(int index) const {
  const Row& row = rowAt(index);
  return row.option ? row.option->isChecked() : row.offWindow.marked;
}

QColor ParameterGrid::valueBackground(int index) const {
  const Row& row = rowAt(index);
  return row.value ? row.value->palette().color(QPalette::Base) : row.offWindow.background;
}

QString ParameterGrid::valueText(int index) const {
  const Row& row = rowAt(index);
  return row.value ? row.value->text() : row.offWindow.valueText;
}

void ParameterGrid::setValueBackground(int index, const QColor& colour) {
  Row& row = rowAt(index);
  if (!row.value) {
    row.offWindow.background = colour;
    return;
  }
  row.base = colour;
  paintBackground(row);
}

void ParameterGrid::setLimitLevel(int index, LimitLevel level) {
  Row& row = rowAt(index);
  if (row.level == level) return;
  row.level = level;
  paintBackground(row);
}

void ParameterGrid::paintBackground(Row& row) {
  const QColor& colour = row.level == LimitLevel::Red      ? layout::kLimitRed
                         : row.level == LimitLevel::Yellow ? layout::kLimitYellow
                                                           : row.base;
  QPalette palette = row.value->palette();
  if (palette.color(QPalette::Base) == colour) return;
  palette.setColor(QPalette::Base, colour);
  row.value->setPalette(palette);
}

QRadioButton* ParameterGrid::option(int index) const {
  return rowAt(index).option;
}
QLineEdit* ParameterGrid::valueBox(int index) const {
  return rowAt(index).value;
}
QLabel* ParameterGrid::nameLabel(int index) const {
  return rowAt(index).name;
}
QLabel* ParameterGrid::unitLabel(int index) const {
  return rowAt(index).unit;
}

QLineEdit* ParameterGrid::callBox(int number) const {
  return callBoxes_.at(static_cast<std::size_t>(number - 1));
}

}  // namespace kwel
