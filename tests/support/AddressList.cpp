/*
 * Holds one address list as CSV text, with the search answers, the distinct queries and the row
 * results that belong to it. All four describe the same six rows, so a changed address has to be
 * carried through each of them.
 */
#include "tests/support/AddressList.h"

namespace TestSupport {

const char AddressList[] = "No,現場名,住所\r\n"
                           "1,本社,〒160-0023 東京都新宿区西新宿２丁目８番１号 都庁第一本庁舎\r\n"
                           "2,支店,東京都港区芝公園四丁目2-8　東京タワー\r\n"
                           "3,区役所,東京都新宿区\r\n"
                           "4,不明,どこにもない町1-1\r\n"
                           "5,二つ,東京都府中市宮町1-1\r\n"
                           "6,本社の再掲,東京都新宿区西新宿二丁目8-1\r\n";

// どこにもない町1-1 has no entry on purpose: its row expects "found nothing". The府中市 address has two hits
// for "several places".
const std::map<std::string, std::vector<FakeAddressHit>>& AddressListAnswers() {
    static const std::map<std::string, std::vector<FakeAddressHit>> answers = {
        {"東京都新宿区西新宿2-8-1", {{35.689634, 139.692101, "東京都新宿区西新宿二丁目8番"}}},
        {"東京都港区芝公園4-2-8", {{35.658581, 139.745433, "東京都港区芝公園四丁目"}}},
        {"東京都新宿区", {{35.693825, 139.703356, "東京都新宿区"}}},
        {"東京都府中市宮町1-1",
         {{35.672, 139.479, "東京都府中市宮町一丁目"},
          {35.690, 139.500, "東京都府中市宮町一丁目"}}},
    };
    return answers;
}

// Five texts serve six rows, since rows 1 and 6 both come to 東京都新宿区西新宿2-8-1.
std::vector<std::string> AddressListQueries() {
    return {"東京都新宿区西新宿2-8-1", "東京都港区芝公園4-2-8", "東京都新宿区", "どこにもない町1-1",
            "東京都府中市宮町1-1"};
}

const std::vector<AddressListRow>& AddressListRows() {
    static const std::vector<AddressListRow> rows = {
        {"ok", "35.689634", "東京都新宿区西新宿二丁目8番", "番地/号", ""},
        {"ok", "35.658581", "東京都港区芝公園四丁目", "丁目", ""},
        {"error", "", "東京都新宿区", "市区町村", "too coarse"},
        {"error", "", "", "", "found nothing"},
        {"error", "", "東京都府中市宮町一丁目", "丁目", "several places"},
        {"ok", "35.689634", "東京都新宿区西新宿二丁目8番", "番地/号", ""},
    };
    return rows;
}

} // namespace TestSupport
