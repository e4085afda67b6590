// SPDX-License-Identifier: GPL-3.0-or-later
// "View" > "Chart Window": a chart in a window of its own that can be
// resized and maximised, the plot taking all its room. What it draws, its
// zoom, the beacon it marks and where its keys go are the main window's.
#pragma once

#include <QString>
#include <QWidget>

namespace kwel {

class HistoryChart;

class ChartWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kObjectName = "ChartWindow";

  explicit ChartWindow(QWidget* parent = nullptr);

  HistoryChart& chart() const { return *chart_; }
  // "Chart - a.kss": the load's name, or "Chart" for none.
  void showLoadName(const QString& name);

 Q_SIGNALS:
  // Closed by its close box or its command (not by hide()).
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  HistoryChart* chart_ = nullptr;
};

}  // namespace kwel
