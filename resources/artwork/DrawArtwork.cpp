// resources/artwork/DrawArtwork.cpp
//
// Draws the program's pictures: the side picture of the wizard pages, the small picture
// laid over it and the program icon. The PNG files in resources/ were made by this
// program; run it again (target velunor-draw-artwork) after changing a drawing:
//   velunor-draw-artwork <resources folder>
// The motif is the instrument itself: a stack of carousel levels, with an arrow for the
// program going down into it.
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cstdio>

namespace {

const QColor kNavy(16, 42, 84);
const QColor kTeal(22, 128, 140);
const QColor kIce(214, 238, 244);
const QColor kAmber(245, 176, 48);

// A stack of carousel levels: flat discs one above the other, centred on `centre`.
void DrawCarousel(QPainter& p, QPointF centre, qreal width, int levels, qreal pitch) {
  const qreal discHeight = width * 0.28;
  const qreal top = centre.y() - pitch * (levels - 1) / 2.0;
  // The shaft through the levels.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 90));
  p.drawRect(QRectF(centre.x() - width * 0.05, top - discHeight / 2, width * 0.1,
                    pitch * (levels - 1) + discHeight));
  for (int level = levels - 1; level >= 0; --level) {
    const qreal y = top + level * pitch;
    QRectF disc(centre.x() - width / 2, y - discHeight / 2, width, discHeight);
    QLinearGradient side(disc.topLeft(), disc.topRight());
    side.setColorAt(0, kIce);
    side.setColorAt(0.5, Qt::white);
    side.setColorAt(1, QColor(150, 190, 205));
    p.setBrush(QColor(120, 160, 180));
    p.drawEllipse(disc.translated(0, discHeight * 0.18));
    p.setBrush(side);
    p.drawEllipse(disc);
    // Sample places on the level.
    p.setBrush(kTeal);
    for (int slot = 0; slot < 7; ++slot) {
      const qreal fraction = (slot + 0.5) / 7.0;
      const qreal x = disc.left() + width * (0.12 + 0.76 * fraction);
      p.drawEllipse(QPointF(x, y), width * 0.03, discHeight * 0.12);
    }
  }
}

void DrawDownArrow(QPainter& p, QPointF tip, qreal size, const QColor& colour) {
  QPainterPath arrow;
  arrow.moveTo(tip);
  arrow.lineTo(tip.x() - size * 0.5, tip.y() - size * 0.5);
  arrow.lineTo(tip.x() - size * 0.2, tip.y() - size * 0.5);
  arrow.lineTo(tip.x() - size * 0.2, tip.y() - size);
  arrow.lineTo(tip.x() + size * 0.2, tip.y() - size);
  arrow.lineTo(tip.x() + size * 0.2, tip.y() - size * 0.5);
  arrow.lineTo(tip.x() + size * 0.5, tip.y() - size * 0.5);
  arrow.closeSubpath();
  p.setPen(QPen(kNavy, size * 0.06));
  p.setBrush(colour);
  p.drawPath(arrow);
}

QImage SidePicture() {
  QImage image(360, 630, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, image.height());
  sky.setColorAt(0, kTeal);
  sky.setColorAt(1, kNavy);
  p.fillRect(image.rect(), sky);
  // Soft rings behind the carousel.
  for (int ring = 0; ring < 5; ++ring) {
    p.setPen(QPen(QColor(255, 255, 255, 28), 10));
    p.setBrush(Qt::NoBrush);
    const qreal r = 90 + ring * 55;
    p.drawEllipse(QPointF(180, 400), r, r * 0.5);
  }
  DrawCarousel(p, QPointF(180, 410), 230, 6, 42);
  // A thin line of serial data running down the left edge.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 110));
  for (int bit = 0; bit < 40; ++bit) {
    const bool one = ((bit * 7 + 3) % 5) < 2;
    p.drawRoundedRect(QRectF(22, 20 + bit * 15, one ? 14 : 6, 8), 2, 2);
  }
  return image;
}

QImage SmallPicture() {
  QImage image(128, 120, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A PLC module with its terminal rows.
  QRectF body(14, 34, 100, 76);
  p.setPen(QPen(kNavy, 3));
  p.setBrush(QColor(236, 240, 244));
  p.drawRoundedRect(body, 8, 8);
  p.setBrush(QColor(60, 70, 84));
  p.drawRect(QRectF(26, 50, 48, 26));
  p.setPen(Qt::NoPen);
  p.setBrush(kAmber);
  for (int led = 0; led < 3; ++led) p.drawEllipse(QPointF(88, 54 + led * 12), 4, 4);
  p.setBrush(kNavy);
  for (int pin = 0; pin < 8; ++pin) p.drawRect(QRectF(22 + pin * 11, 90, 6, 12));
  DrawDownArrow(p, QPointF(64, 48), 44, kAmber);
  return image;
}

QImage Icon() {
  QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient ground(0, 0, 0, 256);
  ground.setColorAt(0, kTeal);
  ground.setColorAt(1, kNavy);
  p.setPen(Qt::NoPen);
  p.setBrush(ground);
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
  DrawCarousel(p, QPointF(128, 160), 170, 4, 30);
  DrawDownArrow(p, QPointF(128, 118), 86, kAmber);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: velunor-draw-artwork RESOURCES-FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + "/";
  const bool saved = SidePicture().save(folder + "side-picture.png") &&
                     SmallPicture().save(folder + "small-picture.png") &&
                     Icon().save(folder + "velunor-updater.png");
  return saved ? 0 : 1;
}
