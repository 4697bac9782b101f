#include "mesh/GetMeshArv.h"

#include "mesh/MeshCode.h"
#include "mesh/TableArea.h"
#include "mesh/TableFile.h"
#include "rtl/SysUtils.h"

namespace TolveraUnit {

void GetMeshArvCore(const QString& TablePath, const QString& LatText, const QString& LonText,
                    const std::function<void(const QString&)>& SetMeshCode,
                    const std::function<void(const QString&)>& SetFactor) {
    const TTableFile file(TablePath);
    try {
        TLatLon position{};
        position.Lat = SysUtils::StoreFloat32(SysUtils::StrToFloat(LatText));
        position.Lon = SysUtils::StoreFloat32(SysUtils::StrToFloat(LonText));
        TLatLon tokyo{};
        WgsToTokyo(position, tokyo);
        if (!InTableArea(tokyo)) {
            SetMeshCode(QString());
            SetFactor(QString());
            throw EOutsideTableArea(position, LatText, LonText);
        }
        const QString code = HalfMeshCode(tokyo.Lat, tokyo.Lon);
        SetMeshCode(code);
        const int number = SysUtils::StrToInt(code);
        if (!InTableRange(number)) {
            SetFactor(QString());
            return;
        }
        unsigned char bytes[2];
        // A record beyond the end of a short table: the box stays empty rather than showing
        // bytes that were never read.
        if (file.ReadAt(TableOffset(number), bytes, 2) < 2) {
            SetFactor(QString());
            return;
        }
        SetFactor(FactorText(RecordValue(bytes)));
    } catch (const EOutsideTableArea&) {
        throw; // the window says why there is no code
    } catch (...) {
        // Every other error after the open is swallowed without a message; `file` closes on
        // return.
    }
}

} // namespace TolveraUnit
