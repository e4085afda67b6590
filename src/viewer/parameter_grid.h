// SPDX-License-Identifier: GPL-3.0-or-later
// The 103 parameter rows of the main window (option mark, name, value box,
// unit) and the three call boxes, placed from the layout table.
#pragma once

#include <array>
#include <vector>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QString>

#include "decode/parameter_table.h"
#include "model/limit_watch.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace kwel {

class ParameterPanel;

class ParameterGrid : public QObject {
  Q_OBJECT

 public:
  // Creates the rows' widgets as children of the client area.
  explicit ParameterGrid(QWidget* clientArea);

  // Names and units of every row.
  void showNamesAndUnits(const ParameterPanel& panel);
  // Value texts and call texts. A shown record whose Az, El and Illum were
  // worked out from the orbit has them in italics, with computedTip (the
  // elements they come from) as their tool tip. A value beyond a limit in
  // marks gets its level's background, an arrow before its text (▲ high,
  // ▼ low) and the limit in its tool tip.
  void showValues(const ParameterPanel& panel, const QString& computedTip = {},
                  const ValueMarks* marks = nullptr);
  bool isComputed(int index) const;

  // Every value box white but the chosen one, light yellow; every other mark
  // cleared. The chosen row's own mark is left as it is. A value beyond a
  // limit keeps its level's colour over either.
  void highlightRow(int index);
  void setMark(int index);
  // Several charted rows: their boxes light yellow and their marks set,
  // every other box white and mark cleared.
  void highlightRows(const std::vector<int>& rows);

  bool isMarked(int index) const;
  QColor valueBackground(int index) const;
  // The box's text, with the arrow of a value beyond a limit.
  QString valueText(int index) const;
  LimitLevel limitLevel(int index) const { return rowAt(index).level; }

  // nullptr for the parts of the call rows that lie outside the window.
  QRadioButton* option(int index) const;
  QLineEdit* valueBox(int index) const;
  QLabel* nameLabel(int index) const;
  QLabel* unitLabel(int index) const;  // nullptr for rows 62 to 70
  // Call box 1, 2 or 3 (Text3, Text5, Text6).
  QLineEdit* callBox(int number) const;

 Q_SIGNALS:
  // The user clicked the option mark of a row; with Ctrl held, to add it to
  // the chart or take it away.
  void optionClicked(int index);
  void optionToggled(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The option mark and value box of a call row, which nobody sees.
  struct OffWindowRow {
    bool marked = false;
    QColor background;
    QString valueText;
  };

  struct Row {
    QRadioButton* option = nullptr;
    QLabel* name = nullptr;
    QLineEdit* value = nullptr;
    QLabel* unit = nullptr;
    OffWindowRow offWindow;
    QColor base;  // white, light yellow or grey: the background without a limit
    LimitLevel level = LimitLevel::None;
  };

  const Row& rowAt(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  Row& rowAt(int index) { return rows_.at(static_cast<std::size_t>(index)); }
  void setValueBackground(int index, const QColor& colour);
  void setLimitLevel(int index, LimitLevel level);
  void paintBackground(Row& row);
  void showText(QLabel* label, const QString& text);
  // italic for computed values; extraTip follows the whole text in the tip.
  void showText(QLineEdit* box, const QString& text, bool italic, const QString& extraTip);
  // The whole text when it is cut, then extraTip (the computed values'
  // source, the limit crossed).
  void tellWholeText(QWidget* widget, const QString& text, int room, const QFontMetrics& metrics,
                     const QString& extraTip = {});

  struct FittingFont {
    QFont font;
    QFontMetrics metrics;
  };
  // The largest of the box fonts, the window's own first, in which text fits.
  const FittingFont& fittingFont(const QString& text, int room) const;

  QFontMetrics metrics_;
  std::vector<FittingFont> boxFonts_;

  std::array<Row, kParameterCount> rows_;
  std::array<QLineEdit*, 3> callBoxes_{};
  QButtonGroup* options_ = nullptr;
  // Held at the last press on a mark (or key on it).
  Qt::KeyboardModifiers clickModifiers_;
};

}  // namespace kwel
