#pragma once
// The automation model the script bridge speaks: status codes, invoke flags, argument lists,
// values and the exception record, with the COM standard's values. Defined once here; the page
// channel and the dispatch objects both use these and nothing else.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace Automation {

using HRESULT = std::int32_t;
using DISPID = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

// Invoke flags; a call may carry several.
constexpr std::uint16_t DISPATCH_METHOD = 0x1;
constexpr std::uint16_t DISPATCH_PROPERTYGET = 0x2;
constexpr std::uint16_t DISPATCH_PROPERTYPUT = 0x4;
constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 0x8;

class IDispatch;

// A counted reference to a dispatch object; copying adds a reference, destruction releases one.
class DispatchRef {
public:
    DispatchRef() = default;
    // Takes over one reference the caller already holds (no AddRef).
    static DispatchRef Adopt(IDispatch* object);
    // Adds a reference of its own.
    static DispatchRef Share(IDispatch* object);
    DispatchRef(const DispatchRef& other);
    DispatchRef(DispatchRef&& other) noexcept;
    DispatchRef& operator=(DispatchRef other) noexcept;
    ~DispatchRef();

    IDispatch* get() const { return FObject; }
    IDispatch* operator->() const { return FObject; }
    explicit operator bool() const { return FObject != nullptr; }
    // Gives up the reference without releasing it.
    IDispatch* Detach();
    bool operator==(const DispatchRef& other) const { return FObject == other.FObject; }

private:
    IDispatch* FObject = nullptr;
};

// Automation values travel as QVariant: invalid (empty), int, bool, QString, double, or a
// DispatchRef (an object reference; a null DispatchRef is the empty object reference).

// Arguments of one call, in the order the caller wrote them (first argument first). NamedArgs
// holds the identifiers of the named ones; for a property write it is exactly {DISPID_PROPERTYPUT}
// and Args holds the one value.
struct DispParams {
    QList<QVariant> Args;
    QList<DISPID> NamedArgs;
};

// What a failed call reports back to its caller.
struct ExcepInfo {
    QString Source;
    QString Description;
    HRESULT Scode = S_OK;
};

// The automation interface every script-visible object offers.
class IDispatch {
public:
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;
    virtual HRESULT GetTypeInfoCount(unsigned int& count) = 0;
    virtual HRESULT GetTypeInfo(unsigned int index, void** typeInfo) = 0;
    // The first name is the member, further names are argument names of that member. Every
    // identifier is set to DISPID_UNKNOWN first.
    virtual HRESULT GetIDsOfNames(const QStringList& names, QList<DISPID>& ids) = 0;
    virtual HRESULT Invoke(DISPID id, std::uint16_t flags, const DispParams& params,
                           QVariant* result, ExcepInfo* excepInfo) = 0;

protected:
    virtual ~IDispatch() = default;
};

} // namespace Automation

Q_DECLARE_METATYPE(Automation::DispatchRef)
