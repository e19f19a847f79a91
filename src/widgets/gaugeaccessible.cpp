/*
 * Exposes a Gauge as a read-only progress bar: the factory builds the interface, and the value
 * interface reads the gauge's percentage within fixed bounds of 0 and 100.
 */
#include "gaugeaccessible.h"

#include "gauge.h"

GaugeAccessible::GaugeAccessible(Gauge* gauge)
    : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

QAccessibleInterface* GaugeAccessible::create(const QString& className, QObject* object) {
    // The class name is compared before the cast, and any other object gets nullptr.
    if (className != QLatin1String("Gauge")) return nullptr;
    auto* gauge = qobject_cast<Gauge*>(object);
    return gauge ? new GaugeAccessible(gauge) : nullptr;
}

void* GaugeAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Hands out this object as its value interface; every other interface type goes to the base
    // class.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString GaugeAccessible::text(QAccessible::Text t) const {
    // The value as the gauge shows it, "N%".
    if (t == QAccessible::Value)
        return QString::number(static_cast<const Gauge*>(widget())->progress()) + QLatin1Char('%');
    return QAccessibleWidget::text(t);
}

QVariant GaugeAccessible::currentValue() const {
    return static_cast<const Gauge*>(widget())->progress();
}

QVariant GaugeAccessible::maximumValue() const {
    return 100;
}

QVariant GaugeAccessible::minimumValue() const {
    return 0;
}

QVariant GaugeAccessible::minimumStepSize() const {
    return 1;
}
