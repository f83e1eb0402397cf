/*
 * Shows a frameless start-up window whose picture is painted in code, with two child labels on top
 * for the name and the version. The constructor fixes size, fonts and position but leaves the
 * version label empty; showEvent fills it, so VersionText returns an empty string until the window
 * is shown. ExFree ends in a deferred delete, so the window must be created with new and not used
 * after that call.
 */
#include "fmSplash.h"

#include "KovraVersionInfo.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThread>

TSplashFM::TSplashFM(QWidget* Parent)
    : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint), laName(new QLabel(this)),
      laVersion(new QLabel(this)) {
  setObjectName(QStringLiteral("SplashFM"));
  setFixedSize(512, 370);
  QPalette P = palette();
  P.setColor(QPalette::Window, QColor(0, 0, 128));
  setPalette(P);
  setAutoFillBackground(true);

  laName->setText(QStringLiteral("Vantorix"));
  QFont NameFont(QStringLiteral("Impact"));
  NameFont.setPixelSize(27);
  laName->setFont(NameFont);
  laName->setStyleSheet(QStringLiteral("color: black;"));
  laName->move(16, 12);
  laName->adjustSize();

  QFont VersionFont(QStringLiteral("Lucida Sans Unicode"));
  VersionFont.setPixelSize(11);
  VersionFont.setBold(true);
  laVersion->setFont(VersionFont);
  laVersion->setStyleSheet(QStringLiteral("color: #c0c0c0; background: transparent;"));
  laVersion->setGeometry(16, 370 - 28, 480, 18);
  laVersion->setObjectName(QStringLiteral("laVersion"));

  // Needs the fixed size set above. On a 1920x1080 screen at the origin the centres are (959, 539)
  // and (255, 184), so the window goes to (704, 355).
  if (const QScreen* S = screen()) move(S->geometry().center() - rect().center());
}

QString TSplashFM::VersionText() const {
  return laVersion->text();
}

void TSplashFM::showEvent(QShowEvent* Event) {
  laVersion->setText(VersionWithDate(QStringLiteral("Версия "), true));
  QWidget::showEvent(Event);
}

void TSplashFM::paintEvent(QPaintEvent*) {
  // The picture: a dawn over a row of workplaces, each with its computer,
  // linked by the network that the register keeps track of.
  QPainter P(this);
  P.setRenderHint(QPainter::Antialiasing);
  QLinearGradient Sky(0, 0, 0, height());
  Sky.setColorAt(0, QColor(255, 214, 150));
  Sky.setColorAt(0.45, QColor(120, 170, 220));
  Sky.setColorAt(1, QColor(0, 0, 128));
  P.fillRect(rect(), Sky);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(255, 240, 200, 180));
  P.drawEllipse(QPointF(400, 120), 46, 46);

  const int Base = 250;
  P.setPen(QPen(QColor(180, 220, 255), 2));
  P.drawLine(40, Base + 52, 472, Base + 52);
  // X runs 52, 140, 228, 316, 404; the last case ends at 464, inside the network line that stops
  // at 472. The middle screen is green.
  for (int I = 0; I < 5; ++I) {
    const int X = 52 + I * 88;
    P.setPen(QPen(QColor(180, 220, 255), 2));
    P.drawLine(X + 30, Base + 40, X + 30, Base + 52);
    P.setPen(QPen(QColor(20, 30, 60), 2));
    P.setBrush(QColor(235, 240, 250));
    P.drawRoundedRect(QRectF(X, Base - 20, 60, 42), 4, 4);
    P.setBrush(I == 2 ? QColor(90, 200, 120) : QColor(60, 110, 190));
    P.drawRect(QRectF(X + 5, Base - 15, 50, 32));
    P.setBrush(QColor(20, 30, 60));
    P.drawRect(QRectF(X + 26, Base + 22, 8, 10));
    P.drawRect(QRectF(X + 14, Base + 32, 32, 6));
  }
  P.setPen(QPen(QColor(255, 255, 255, 200), 1));
  QFont Caption(font());
  Caption.setPixelSize(14);
  P.setFont(Caption);
  P.drawText(QRect(16, 52, 480, 24), Qt::AlignLeft, QStringLiteral("Учёт вычислительной техники"));
}

void TSplashFM::ExFree() {
  // Blocks the calling thread, so no events are handled and nothing is repainted meanwhile. The
  // delete itself waits for the event loop.
  QThread::msleep(1500);
  hide();
  deleteLater();
}
