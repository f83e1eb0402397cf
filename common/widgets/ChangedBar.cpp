/*
 * Builds a bar in tooltip colours that starts hidden. Its owner shows it when data has changed,
 * and a click on the button hides it and emits Refresh.
 */
#include "ChangedBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TChangedBar::TChangedBar(QWidget* Parent) : QFrame(Parent) {
  setObjectName(QStringLiteral("pnChanged"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  QPalette P = palette();
  P.setColor(QPalette::Window, P.color(QPalette::ToolTipBase));
  P.setColor(QPalette::WindowText, P.color(QPalette::ToolTipText));
  setPalette(P);
  auto* Text = new QLabel(QStringLiteral("Данные изменены другим пользователем"), this);
  btRefresh = new QPushButton(QStringLiteral("Обновить"), this);
  btRefresh->setObjectName(QStringLiteral("btRefreshChanged"));
  auto* L = new QHBoxLayout(this);
  L->setContentsMargins(6, 2, 6, 2);
  L->addWidget(Text);
  L->addStretch();
  L->addWidget(btRefresh);
  hide();
  // Hidden before the signal goes out, so a slot that shows the bar again has the last word.
  connect(btRefresh, &QPushButton::clicked, this, [this] {
    hide();
    Q_EMIT Refresh();
  });
}
