#include "coordinate_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

std::optional<double> ParseNumber(const QString& Text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(Text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> ParseDegrees(const QString& Text) {
  QString text = Text.trimmed().toUpper();
  double sign = 1.0;
  bool hemisphere = false;
  if (!text.isEmpty() && QStringLiteral("NESW").contains(text.back())) {
    if (text.back() == 'S' || text.back() == 'W') sign = -1.0;
    hemisphere = true;
    text.chop(1);
  }
  text.replace(QChar(0x00B0), ' ').replace('\'', ' ').replace('"', ' ');
  const QStringList parts = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  if (parts.isEmpty() || parts.size() > 3) return std::nullopt;
  QString degreesText = parts[0];
  // A hemisphere letter and a sign together would be ambiguous.
  if (degreesText.startsWith('-')) {
    if (hemisphere) return std::nullopt;
    sign = -1.0;
    degreesText.remove(0, 1);
  }
  const std::optional<double> degrees = ParseNumber(degreesText);
  if (!degrees || *degrees < 0) return std::nullopt;
  double value = *degrees;
  double unit = 1.0;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const std::optional<double> part = ParseNumber(parts[i]);
    if (!part || *part < 0 || *part >= 60) return std::nullopt;
    unit /= 60.0;
    value += *part * unit;
  }
  return sign * value;
}
