/*
 * Gives the bridge tests a component with predictable members and two wrapper classes to put in
 * front of it. The probe's setters write plain fields that its getters return, while its fixed
 * texts tell which member answered. TProbeWrapper reuses some of those names with different texts,
 * so a result shows whether the wrapper or the probe was reached. TRefusingWrapper throws as soon
 * as it is connected.
 */
#pragma once
// Small classes with known members, for exercising name resolution and calls.

#include "rtl/SysUtils.h"
#include "script_bridge/Automation.h"

namespace BridgeTest {

enum class TShade { shLight, shMedium, shDark };

// A component with members of every kind script can reach.
class TProbe : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(QString Label READ Label WRITE SetLabel)
    Q_PROPERTY(bool Ready READ Ready)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(TShade Shade READ Shade WRITE SetShade)
    Q_PROPERTY(TComponent* Partner READ Partner WRITE SetPartner)
    Q_PROPERTY(QString Shared READ Shared)
    Q_PROPERTY(TObject* Plain READ Plain)
public:
    explicit TProbe(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v; }
    QString Label() const { return FLabel; }
    void SetLabel(const QString& v) { FLabel = v; }
    bool Ready() const { return true; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    TShade Shade() const { return FShade; }
    void SetShade(TShade v) { FShade = v; }
    TComponent* Partner() const { return FPartner; }
    // Only the pointer is kept: the probe does not own its partner, and null clears it.
    void SetPartner(TComponent* v) { FPartner = v; }
    QString Shared() const { return QStringLiteral("probe property"); }
    // An object of no class but TObject.
    TObject* Plain() const { return const_cast<TObject*>(&FPlain); }

    // Reduces to A + B: for 2 and 3 it gives 2 - 3 + 6 = 5.
    Q_INVOKABLE int Add(int A, int B) const { return A - B + 2 * B; }
    Q_INVOKABLE QString Join(const QString& First, const QString& Second) const {
        return First + QLatin1Char('|') + Second;
    }
    Q_INVOKABLE void Fail(const QString& Message) const { throw Exception(Message); }
    Q_INVOKABLE void FailStd() const { throw std::runtime_error("std failure"); }
    // The parameter has no name, so Qt's meta-object reports an empty one for it.
    Q_INVOKABLE int Unnamed(int) const { return 1; }
    // The remainder wraps the last shade to the first: shDark is 2, and 3 % 3 gives shLight. The 3
    // must follow the number of shades in TShade.
    Q_INVOKABLE TShade NextShade(TShade Shade) const {
        return static_cast<TShade>((static_cast<int>(Shade) + 1) % 3);
    }
    Q_INVOKABLE QString Method() const { return QStringLiteral("probe method"); }

signals:
    void Changed(int Value);
public slots:
    void Reset(int Value) { FCount = Value; }

private:
    int FCount = 0;
    QString FLabel;
    double FRatio = 0;
    TShade FShade = TShade::shLight;
    TComponent* FPartner = nullptr;
    // Held by value, so the pointer that Plain hands out lives as long as the probe and must not
    // be deleted by its receiver.
    TObject FPlain;
};

// A wrapper that shadows some of the probe's members.
class TProbeWrapper : public Automation::TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(QString Shared READ Shared)
    Q_PROPERTY(QString Method READ MethodProperty)
public:
    using TObjectWrapper::TObjectWrapper;
    QString Shared() const { return QStringLiteral("wrapper property"); }
    // A property under a name the probe uses for a method; Label below is the reverse, a method
    // over a probe property.
    QString MethodProperty() const { return QStringLiteral("wrapper property"); }
    Q_INVOKABLE QString WrapperOnly() const { return QStringLiteral("wrapper method"); }
    Q_INVOKABLE QString Label() const { return QStringLiteral("wrapper method"); }
};

// A wrapper class that accepts no object.
class TRefusingWrapper : public Automation::TObjectWrapper {
    Q_OBJECT
public:
    using TObjectWrapper::TObjectWrapper;
    void Connect(TObject*) override { throw Exception(QStringLiteral("refused")); }
};

} // namespace BridgeTest
