#pragma once
// What screen readers see of a Gauge: a progress bar whose value is the
// gauge's percentage (0 to 100, read only), named by the widget's accessible
// name. Installed for every Gauge by create() (Gauge's constructor installs
// the factory); a changed value is announced by the gauge.

#include <QAccessibleWidget>

class Gauge;

class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(Gauge* gauge);

    // Factory for QAccessible::installFactory: an interface for a Gauge,
    // nullptr for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}  // the run sets it, nobody else
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;
};
