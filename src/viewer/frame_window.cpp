// SPDX-License-Identifier: GPL-3.0-or-later
// The frame window: the dump text and its marks.
#include "viewer/frame_window.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "model/counted_text.h"
#include "model/frame_dump.h"
#include "model/parameter_panel.h"

namespace kwel {

namespace {

QString parameterText(int parameter, const ParameterPanel& panel, int storedBytes,
                      const QLocale& locale) {
  if (parameter < 0 || parameter >= kParameterCount) return {};
  const ParameterPanel::Row& row = panel.row(parameter);
  const std::optional<FrameBytes> bytes = parameterBytes(parameter);
  if (!bytes) return QStringLiteral("%1: a station value, not in the frame").arg(row.name);
  QString text =
      bytes->count == 1
          ? QStringLiteral("%1: position %2, 1 byte").arg(row.name, locale.toString(bytes->first))
          : QStringLiteral("%1: positions %2 to %3, %4")
                .arg(row.name, locale.toString(bytes->first),
                     locale.toString(bytes->first + bytes->count - 1),
                     countedText(bytes->count, u"byte", u"bytes", locale));
  if (bytes->first + bytes->count - 1 > storedBytes) text += QStringLiteral(" (beyond this frame)");
  return text;
}

}  // namespace

FrameWindow::FrameWindow(const QLocale& locale, QWidget* parent)
    : QWidget(parent, Qt::Window), locale_(locale) {
  setObjectName(QStringLiteral("FrameWindow"));
  setWindowTitle(QStringLiteral("Frame"));
  caption_ = new QLabel(this);
  caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  parameter_ = new QLabel(this);
  parameter_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  dump_ = new QPlainTextEdit(this);
  dump_->setReadOnly(true);
  dump_->setLineWrapMode(QPlainTextEdit::NoWrap);
  dump_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* column = new QVBoxLayout(this);
  column->addWidget(caption_);
  column->addWidget(parameter_);
  column->addWidget(dump_, 1);
  // 33 lines of 71 characters hold the longest frame kept.
  const QFontMetrics metrics(dump_->font());
  resize(metrics.horizontalAdvance(QString(80, u'0')), metrics.lineSpacing() * 36);
}

void FrameWindow::showFrame(const TelemetryRecord* record, int number, int recordCount,
                            int parameter, const ParameterPanel& panel) {
  const QLocale& locale = locale_;
  if (record == nullptr) {
    caption_->setText(recordCount == 0
                          ? QStringLiteral("No beacon")
                          : QStringLiteral("No beacon at #%1 / %2")
                                .arg(locale.toString(number), locale.toString(recordCount)));
    parameter_->setText(parameterText(parameter, panel, 0, locale));
    dump_->clear();
    dump_->setExtraSelections({});
    return;
  }
  const int stored = record->frameSize;
  QString caption = QStringLiteral("Beacon #%1 / %2, %3")
                        .arg(locale.toString(number), locale.toString(recordCount),
                             countedText(stored, u"byte", u"bytes", locale));
  // The closing FEND is stored after the frame's own bytes when it fits.
  if (stored < kFrameCapacity)
    caption += QStringLiteral(" (the last is the closing FEND)");
  else
    caption += QStringLiteral(" (the first %1 of a longer frame)").arg(kFrameCapacity);
  if (!record->utcStamp.empty())
    caption +=
        QStringLiteral(", ") + QString::fromLatin1(record->utcStamp.data(),
                                                   static_cast<qsizetype>(record->utcStamp.size()));
  caption_->setText(caption);
  parameter_->setText(parameterText(parameter, panel, stored, locale));

  // The view stays where the user scrolled it as the scroll bar moves on.
  const int scrolled = dump_->verticalScrollBar()->value();
  const QString text = frameDumpText(*record);
  if (dump_->toPlainText() != text) dump_->setPlainText(text);
  dump_->verticalScrollBar()->setValue(scrolled);

  QList<QTextEdit::ExtraSelection> marks;
  if (const std::optional<FrameBytes> bytes = parameterBytes(parameter)) {
    QTextCharFormat marked;
    marked.setBackground(kMarkedBytes);
    for (const DumpSpan& span : dumpSpans(*bytes, stored)) {
      QTextCursor cursor(dump_->document());
      cursor.setPosition(dumpOffset(span));
      cursor.setPosition(dumpOffset(span) + span.length, QTextCursor::KeepAnchor);
      marks.append({cursor, marked});
    }
    // The first marked line in sight.
    if (!marks.isEmpty()) {
      QTextCursor first = marks.first().cursor;
      first.clearSelection();
      dump_->setTextCursor(first);
      dump_->ensureCursorVisible();
    }
  }
  dump_->setExtraSelections(marks);
}

QStringList FrameWindow::markedTexts() const {
  QStringList texts;
  for (const QTextEdit::ExtraSelection& mark : dump_->extraSelections())
    texts.append(mark.cursor.selectedText());
  return texts;
}

}  // namespace kwel
