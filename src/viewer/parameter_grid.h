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
  // elements they come from) as their tool tip.
  void showValues(const ParameterPanel& panel, const QString& computedTip = {});
  bool isComputed(int index) const;

  // Every value box white but the chosen one, light yellow; every other mark
  // cleared. The chosen row's own mark is left as it is.
  void highlightRow(int index);
  void setMark(int index);
  // Several charted rows: their boxes light yellow and their marks set,
  // every other box white and mark cleared.
  void highlightRows(const std::vector<int>& rows);

  bool isMarked(int index) const;
  QColor valueBackground(int index) const;
  QString valueText(int index) const;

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
  };

  const Row& rowAt(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  Row& rowAt(int index) { return rows_.at(static_cast<std::size_t>(index)); }
  void setValueBackground(int index, const QColor& colour);
  void showText(QLabel* label, const QString& text);
  void showText(QLineEdit* box, const QString& text, const QString& computedTip = {});
  // The whole text when it is cut, then the computed values' source.
  void tellWholeText(QWidget* widget, const QString& text, int room, const QFontMetrics& metrics,
                     const QString& computedTip = {});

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
