<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>Hazard</name>
    <message>
        <source>&quot;%1&quot; is no part of a hazard-curve request: 1 to 32 capital letters, digits and underscores</source>
        <translation>&quot;%1&quot; はハザードカーブの問い合わせに使えません: 英大文字、数字、下線で 1 から 32 文字です</translation>
    </message>
    <message>
        <source>the hazard-curve reply is longer than %1 bytes</source>
        <translation>ハザードカーブの応答が %1 バイトを超えています</translation>
    </message>
    <message>
        <source>the hazard-curve reply is no JSON object</source>
        <translation>ハザードカーブの応答が JSON オブジェクトではありません</translation>
    </message>
    <message>
        <source>the hazard-curve reply&apos;s status is not Success</source>
        <translation>ハザードカーブの応答の status が Success ではありません</translation>
    </message>
    <message>
        <source>the hazard-curve reply holds no curve</source>
        <translation>ハザードカーブの応答にカーブがありません</translation>
    </message>
    <message>
        <source>the hazard curve has more than %1 points</source>
        <translation>ハザードカーブの点が %1 を超えています</translation>
    </message>
    <message>
        <source>the hazard curve&apos;s levels and probabilities differ in number</source>
        <translation>ハザードカーブの最大速度と確率の数が合いません</translation>
    </message>
    <message>
        <source>the hazard curve&apos;s levels are not in %1</source>
        <translation>ハザードカーブの最大速度の単位が %1 ではありません</translation>
    </message>
    <message>
        <source>point %1 of the hazard curve lacks its level or probability</source>
        <translation>ハザードカーブの点 %1 に最大速度または確率がありません</translation>
    </message>
    <message>
        <source>point %1 of the hazard curve holds no level from 0 to %2 cm/s or no probability from 0 to 1</source>
        <translation>ハザードカーブの点 %1 の最大速度が 0 から %2 cm/s の数でないか、確率が 0 から 1 の数ではありません</translation>
    </message>
    <message>
        <source>point %1 of the hazard curve does not follow the one before: levels must increase and probabilities must not</source>
        <translation>ハザードカーブの点 %1 が前の点に続きません: 最大速度は増え、確率は増えてはなりません</translation>
    </message>
</context>
<context>
    <name>ListOptions</name>
    <message>
        <source>%1 must be a whole number from %2 to %3</source>
        <translation>%1 には %2 から %3 までの整数を指定してください</translation>
    </message>
    <message>
        <source>%1 given twice</source>
        <translation>%1 が二度指定されました</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 には値が必要です</translation>
    </message>
    <message>
        <source>--delimiter takes comma, tab or semicolon</source>
        <translation>--delimiter には comma、tab、semicolon のいずれかを指定してください</translation>
    </message>
    <message>
        <source>--encoding takes utf-8 or cp932</source>
        <translation>--encoding には utf-8 か cp932 を指定してください</translation>
    </message>
    <message>
        <source>--min-level takes 番地/号 (block), 丁目 (chome), 町字 (town), 市区町村 (municipality) or 都道府県 (prefecture)</source>
        <translation>--min-level には 番地/号 (block)、丁目 (chome)、町字 (town)、市区町村 (municipality)、都道府県 (prefecture) のどれかを指定します</translation>
    </message>
    <message>
        <source>--datum takes wgs84 or tokyo</source>
        <translation>--datum には wgs84 か tokyo を指定します</translation>
    </message>
    <message>
        <source>--plane takes a zone of the plane coordinates, 1 to 19 (or I to XIX)</source>
        <translation>--plane には平面直角座標の系 (1 から 19、または I から XIX) を指定します</translation>
    </message>
    <message>
        <source>--lat and --lon go together</source>
        <translation>--lat と --lon は一緒に指定してください</translation>
    </message>
    <message>
        <source>addresses asked: %1 of %2 (one every %3 s at most)</source>
        <translation>住所の問い合わせ: %2 件中 %1 件 (最短 %3 秒に一件)</translation>
    </message>
</context>
<context>
    <name>Mesh</name>
    <message>
        <source>a minus sign too many?</source>
        <translation>余分なマイナス記号がありませんか?</translation>
    </message>
    <message>
        <source>latitude and longitude swapped?</source>
        <translation>緯度と経度が逆ではありませんか?</translation>
    </message>
    <message>
        <source>latitude and longitude swapped, and a minus sign too many?</source>
        <translation>緯度と経度が逆で、余分なマイナス記号もありませんか?</translation>
    </message>
    <message>
        <source>latitude %1, longitude %2 is outside Japan (latitude 20 to 46, longitude 122 to 154)</source>
        <translation>緯度 %1、経度 %2 は日本の外です (緯度 20 から 46、経度 122 から 154)</translation>
    </message>
    <message>
        <source>no half-mesh code for this position</source>
        <translation>この位置の 2分の1メッシュのメッシュコードはありません</translation>
    </message>
    <message>
        <source>not a table: the file is empty; a table has %1 bytes</source>
        <translation>テーブルではありません: ファイルが空です。テーブルは %1 バイトです</translation>
    </message>
    <message>
        <source>not a table: the file holds text; a table has %1 bytes of records</source>
        <translation>テーブルではありません: 中身はテキストです。テーブルは %1 バイトのレコードです</translation>
    </message>
    <message>
        <source>not a whole table: %1 bytes where a table has %2 (cut short?)</source>
        <translation>完全なテーブルではありません: %1 バイトですが、テーブルは %2 バイトです (途中で切れていませんか?)</translation>
    </message>
    <message>
        <source>not a table: %1 bytes where a table has %2</source>
        <translation>テーブルではありません: %1 バイトですが、テーブルは %2 バイトです</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>読めません: %1</translation>
    </message>
</context>
<context>
    <name>ServiceOptions</name>
    <message>
        <source>--service %1 is no http or https address of a host (without a query)</source>
        <translation>--service %1 はホストの http または https のアドレス（クエリなし）ではありません</translation>
    </message>
</context>
<context>
    <name>TableFile</name>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>the file is in use by another process</source>
        <translation>ファイルは別のプロセスが使用中です</translation>
    </message>
</context>
<context>
    <name>TableOpening</name>
    <message>
        <source>%1: %2; tolvera-mktable builds a whole one</source>
        <translation>%1: %2。完全なテーブルは tolvera-mktable で作れます</translation>
    </message>
</context>
<context>
    <name>tolvera-lookup</name>
    <message>
        <source>--curve and --resume do not go together: the rows taken over are not asked again and would have no curve</source>
        <translation>--curve と --resume は併用できません: 引き継いだ行は問い合わせ直さないため、カーブがありません</translation>
    </message>
    <message>
        <source>--curve names the output; give the curves a file of their own</source>
        <translation>--curve が出力と同じファイルです。カーブには別のファイルを指定してください</translation>
    </message>
    <message>
        <source>%1 of %2 hazard curves could not be had; %3 says why</source>
        <translation>ハザードカーブ %2 本のうち %1 本が得られませんでした。理由は %3 にあります</translation>
    </message>
    <message>
        <source>hazard curve %1</source>
        <translation>ハザードカーブ %1</translation>
    </message>
    <message>
        <source>Try &apos;tolvera-lookup --help&apos;.</source>
        <translation>&apos;tolvera-lookup --help&apos; で詳しい使い方を表示します。</translation>
    </message>
    <message>
        <source>--versions takes versions from 1 to %1 separated by commas</source>
        <translation>--versions には 1 から %1 までのバージョンをカンマ区切りで指定してください</translation>
    </message>
    <message>
        <source>--versions names version %1 twice</source>
        <translation>--versions にバージョン %1 が二度あります</translation>
    </message>
    <message>
        <source>--fields takes arv, avs, jcode and jname separated by commas</source>
        <translation>--fields には arv、avs、jcode、jname をカンマ区切りで指定してください</translation>
    </message>
    <message>
        <source>--fields names %1 twice</source>
        <translation>--fields に %1 が二度あります</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 には値が必要です</translation>
    </message>
    <message>
        <source>--hazard takes Y2024</source>
        <translation>--hazard には Y2024 を指定してください</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>不明なオプション %1</translation>
    </message>
    <message>
        <source>--remote is for --csv</source>
        <translation>--remote は --csv と共に使います</translation>
    </message>
    <message>
        <source>--csv takes no positions on the command line</source>
        <translation>--csv を使うときはコマンドラインに位置を書けません</translation>
    </message>
    <message>
        <source>-o is for --csv</source>
        <translation>-o は --csv と共に使います</translation>
    </message>
    <message>
        <source>a latitude and a longitude are needed</source>
        <translation>緯度と経度が必要です</translation>
    </message>
    <message>
        <source>too many arguments</source>
        <translation>引数が多すぎます</translation>
    </message>
    <message>
        <source>no table found (looked for %1); no factor is looked up. Build one with tolvera-mktable (see tolvera-mktable --help) and put it in one of those places, or name one with --table.</source>
        <translation>テーブルが見つかりません (%1 を探しました)。増幅率は検索しません。tolvera-mktable でテーブルを作って (tolvera-mktable --help を参照) そのいずれかの場所に置くか、--table で指定してください。</translation>
    </message>
    <message>
        <source> and </source>
        <translation>、</translation>
    </message>
    <message>
        <source>the table is in use by another process; no factor was read</source>
        <translation>テーブルは別のプロセスが使用中です。増幅率は読んでいません</translation>
    </message>
    <message>
        <source>rows read: %1, looked up: %2, failed: %3</source>
        <translation>読んだ行: %1、検索できた行: %2、失敗した行: %3</translation>
    </message>
    <message>
        <source>rows read: %1, looked up: %2, failed: %3, not answered by the service: %4</source>
        <translation>読んだ行: %1、検索できた行: %2、失敗した行: %3、サービスが答えなかった行: %4</translation>
    </message>
    <message>
        <source>%1 characters could not be written in the list&apos;s encoding and were written as U+XXXX instead</source>
        <translation>リストのエンコーディングで書けない文字が %1 個あり、代わりに U+XXXX と書きました</translation>
    </message>
    <message>
        <source>another process held the table too long; some rows got no factor (status error)</source>
        <translation>別のプロセスがテーブルを長く使っていたため、増幅率を読めなかった行があります (status は error)</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 を読めません: %2</translation>
    </message>
    <message>
        <source>the output would overwrite the input</source>
        <translation>出力が入力を上書きしてしまいます</translation>
    </message>
    <message>
        <source>the output</source>
        <translation>出力</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 に書けません: %2</translation>
    </message>
    <message>
        <source>%1 has other columns; every row was asked again</source>
        <translation>%1 は列が違うため、すべての行を問い合わせ直しました</translation>
    </message>
    <message>
        <source>%1 is unchanged</source>
        <translation>%1 は変更していません</translation>
    </message>
    <message>
        <source>%1 takes a column number from 1, or a column&apos;s name</source>
        <translation>%1 には 1 から数えた列番号か列名を指定してください</translation>
    </message>
    <message>
        <source>two latitude columns in the header, %1 and %2; name one with --lat</source>
        <translation>ヘッダーに緯度の列が二つ (%1 と %2) あります。--lat でどちらかを指定してください</translation>
    </message>
    <message>
        <source>two longitude columns in the header, %1 and %2; name one with --lon</source>
        <translation>ヘッダーに経度の列が二つ (%1 と %2) あります。--lon でどちらかを指定してください</translation>
    </message>
    <message>
        <source>--lat and --lon name the same column</source>
        <translation>--lat と --lon が同じ列を指しています</translation>
    </message>
    <message>
        <source>column %1 is named for the position, but the header has %2 columns</source>
        <translation>位置の列に %1 列目が指定されましたが、ヘッダーは %2 列です</translation>
    </message>
    <message>
        <source>the input is UTF-16 (Excel&apos;s &quot;Unicode text&quot;); save it as CSV in UTF-8 or Shift_JIS</source>
        <translation>入力は UTF-16 (Excel の「Unicode テキスト」) です。UTF-8 か Shift_JIS の CSV として保存してください</translation>
    </message>
    <message>
        <source>the input is neither UTF-8 nor CP932 (Shift_JIS) text; name its encoding with --encoding</source>
        <translation>入力は UTF-8 のテキストでも CP932 (Shift_JIS) のテキストでもありません。--encoding でエンコーディングを指定してください</translation>
    </message>
    <message>
        <source>%1/%2 lines  %3/s  %4 left</source>
        <translation>%1/%2 行  %3 行/秒  残り %4</translation>
    </message>
    <message>
        <source>no HTTP client</source>
        <translation>HTTP クライアントがありません</translation>
    </message>
    <message>
        <source>the service refused further requests (%1); nothing more was asked. Run again later with --resume.</source>
        <translation>サービスがこれ以上の問い合わせを拒否しました (%1)。以後は問い合わせていません。後で --resume で実行し直してください。</translation>
    </message>
    <message>
        <source>not asked, the service refused further requests</source>
        <translation>サービスが問い合わせを拒否したため、問い合わせていません</translation>
    </message>
    <message>
        <source>the service asked to wait %1 s (%2), longer than the %3 s this tool waits; nothing more was asked. Run again later with --resume.</source>
        <translation>サービスが %1 秒の待ちを求めました (%2)。このツールが待つ %3 秒より長いため、以後は問い合わせていません。後で --resume で実行し直してください。</translation>
    </message>
    <message>
        <source>not asked, the service asked to wait too long</source>
        <translation>サービスが長すぎる待ちを求めたため、問い合わせていません</translation>
    </message>
    <message>
        <source>the service asked every connection to wait %1 s (%2)</source>
        <translation>サービスの求めにより、すべての接続で %1 秒待ちます (%2)</translation>
    </message>
    <message>
        <source>no answer after 1 try: %1</source>
        <translation>1 回試しても答えがありません: %1</translation>
    </message>
    <message>
        <source>no answer after %1 tries: %2</source>
        <translation>%1 回試しても答えがありません: %2</translation>
    </message>
    <message>
        <source>the reply is no GeoJSON FeatureCollection</source>
        <translation>応答が GeoJSON の FeatureCollection ではありません</translation>
    </message>
    <message>
        <source>the reply&apos;s status is not Success</source>
        <translation>応答の status が Success ではありません</translation>
    </message>
    <message>
        <source>the reply holds no feature</source>
        <translation>応答に地物がありません</translation>
    </message>
    <message>
        <source>the reply&apos;s feature has no %1</source>
        <translation>応答の地物に %1 がありません</translation>
    </message>
    <message>
        <source>the request failed</source>
        <translation>問い合わせに失敗しました</translation>
    </message>
    <message>
        <source>not asked, the run was stopped</source>
        <translation>実行を止めたため、問い合わせていません</translation>
    </message>
    <message>
        <source>expected %1 fields, found %2</source>
        <translation>項目は %1 個のはずですが、%2 個あります</translation>
    </message>
    <message>
        <source>--encoding-out takes utf-8 or cp932</source>
        <translation>--encoding-out には utf-8 か cp932 を指定してください</translation>
    </message>
    <message>
        <source>%1; written as %2</source>
        <translation>%1; 書き出し: %2</translation>
    </message>
    <message>
        <source>no row of the list names the columns given to --lat and --lon; the columns found: %1</source>
        <translation>--lat と --lon に指定した列を名付けている行がリストにありません。見つかった列: %1</translation>
    </message>
    <message>
        <source>no header names the position&apos;s columns (緯度 and 経度, 北緯 and 東経, lat and lon, or one column such as 緯度経度); the columns found: %1. Name them with --lat and --lon, or the header&apos;s row with --header-row</source>
        <translation>位置の列 (緯度と経度、北緯と東経、lat と lon、または 緯度経度 のような一つの列) を名付けたヘッダーがありません。見つかった列: %1。--lat と --lon で列を、または --header-row でヘッダーの行を指定してください</translation>
    </message>
    <message>
        <source>%1 %2: the header has no column of that name; it has: %3</source>
        <translation>%1 %2: ヘッダーにその名前の列がありません。ヘッダーの列: %3</translation>
    </message>
    <message>
        <source>--header-row %1: that row is blank</source>
        <translation>--header-row %1: その行は空です</translation>
    </message>
    <message>
        <source>two position columns in the header, %1 and %2; name one with --lat and --lon</source>
        <translation>ヘッダーに位置の列が二つあります (%1 と %2)。--lat と --lon で一つを指定してください</translation>
    </message>
    <message>
        <source>the header names an address column (%1) but no position columns; the columns found: %2</source>
        <translation>ヘッダーに住所の列 (%1) はありますが、位置の列がありません。見つかった列: %2</translation>
    </message>
    <message>
        <source>no latitude column (緯度, 北緯, lat or latitude) in the header; it has: %1; name it with --lat</source>
        <translation>ヘッダーに緯度の列 (緯度、北緯、lat、latitude) がありません。ヘッダーの列: %1。--lat で指定してください</translation>
    </message>
    <message>
        <source>no longitude column (経度, 東経, lon, lng, long or longitude) in the header; it has: %1; name it with --lon</source>
        <translation>ヘッダーに経度の列 (経度、東経、lon、lng、long、longitude) がありません。ヘッダーの列: %1。--lon で指定してください</translation>
    </message>
    <message>
        <source>--header-row %1: the list has %2 rows</source>
        <translation>--header-row %1: リストは %2 行しかありません</translation>
    </message>
    <message>
        <source> with a byte-order mark</source>
        <translation> (バイトオーダーマーク付き)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a southern latitude: outside Japan</source>
        <translation>&apos;%1&apos; は南緯です: 日本の外です</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a western longitude: outside Japan</source>
        <translation>&apos;%1&apos; は西経です: 日本の外です</translation>
    </message>
    <message>
        <source>out of memory: %1</source>
        <translation>メモリが足りません: %1</translation>
    </message>
    <message>
        <source>the output %1 would overwrite the table %2</source>
        <translation>出力 %1 はテーブル %2 を上書きしてしまいます</translation>
    </message>
    <message>
        <source>%1 is no zone of the plane coordinates (1 to 19)</source>
        <translation>%1 は平面直角座標の系 (1 から 19) ではありません</translation>
    </message>
    <message>
        <source>PROJ could not start</source>
        <translation>PROJ を始められません</translation>
    </message>
    <message>
        <source>PROJ has no conversion from %1 (zone %2): %3</source>
        <translation>PROJ に %1 (%2 系) からの変換がありません: %3</translation>
    </message>
    <message>
        <source>X %1 m, Y %2 m lies outside the area of zone %3 (latitude %4 to %5, longitude %6 to %7): another zone, or X and Y swapped?</source>
        <translation>X %1 m、Y %2 m は %3 系の範囲 (緯度 %4 から %5、経度 %6 から %7) の外です: 別の系か、X と Y の入れ違いでは?</translation>
    </message>
    <message>
        <source>%1: the service has no data at this position (404)</source>
        <translation>%1: サービスにはこの位置のデータがありません (404)</translation>
    </message>
    <message>
        <source>the service answered &quot;not found&quot; (404) to every one of the %1 requests: is the service&apos;s address right (%2)? No position of the list got a value.</source>
        <translation>サービスは %1 件の問い合わせすべてに「見つからない」(404) と答えました: サービスのアドレス (%2) は正しいですか? リストのどの位置にも値はありません。</translation>
    </message>
    <message>
        <source>a line or row longer than %1 bytes, which no site list has: nothing from there on was read</source>
        <translation>%1 バイトを超える行があります (地点リストにはありえない長さです): そこから先は読んでいません</translation>
    </message>
    <message>
        <source>the reply&apos;s text is %1 bytes long, more than the %2 that any value of the service takes</source>
        <translation>応答のテキストが %1 バイトあり、サービスの値としてありうる %2 バイトを超えています</translation>
    </message>
    <message>
        <source>the reply&apos;s value is no number from %1 to %2</source>
        <translation>応答の値が %1 から %2 までの数ではありません</translation>
    </message>
    <message>
        <source>the table ended before this code&apos;s record: it was cut or rewritten during the run, and no factor was read</source>
        <translation>このコードのレコードより前でテーブルが終わっています: 実行中に切り詰められたか書き換えられたため、係数は読めませんでした</translation>
    </message>
    <message>
        <source>the table ended before the records of %1 rows: it was cut or rewritten during the run; those rows have the status error and no factor</source>
        <translation>%1 行のレコードより前でテーブルが終わっています: 実行中に切り詰められたか書き換えられました。それらの行はステータス error で、係数はありません</translation>
    </message>
    <message>
        <source>--versions, --fields, --hazard, --curve, --service, --gap, --jobs, --tries and --backoff are for --remote</source>
        <translation>--versions、--fields、--hazard、--curve、--service、--gap、--jobs、--tries、--backoff は --remote と共に使います</translation>
    </message>
    <message>
        <source>--resume is for --csv</source>
        <translation>--resume は --csv と共に使います</translation>
    </message>
    <message>
        <source>the address search&apos;s reply is no JSON array</source>
        <translation>住所検索の応答が JSON の配列ではありません</translation>
    </message>
    <message>
        <source>the address search&apos;s reply holds too many hits</source>
        <translation>住所検索の応答の候補が多すぎます</translation>
    </message>
    <message>
        <source>the address search&apos;s reply holds a hit without a position or a title</source>
        <translation>住所検索の応答に位置か住所のない候補があります</translation>
    </message>
    <message>
        <source>--plane: the header needs one X column (northing) and one Y column (easting), in metres; the columns found: %1; name them with --lat and --lon</source>
        <translation>--plane: ヘッダーには X (北向き) と Y (東向き) の列 (メートル) が一つずつ要ります。見つかった列: %1。--lat と --lon で指定してください</translation>
    </message>
    <message>
        <source>--geocode: the header names no address column (住所, 所在地 or address); the columns found: %1</source>
        <translation>--geocode: ヘッダーに住所の列 (住所、所在地、address) がありません。見つかった列: %1</translation>
    </message>
    <message>
        <source>the address search found nothing for this address</source>
        <translation>住所検索はこの住所に何も見つけませんでした</translation>
    </message>
    <message>
        <source>the address search found only other places (%1)</source>
        <translation>住所検索は別の場所しか見つけませんでした (%1)</translation>
    </message>
    <message>
        <source>several places match equally well (%1; %2)</source>
        <translation>複数の場所が同じだけ一致します (%1; %2)</translation>
    </message>
    <message>
        <source>the match (%1) covers only the %2, too coarse for a position; the least level asked is %3</source>
        <translation>一致 (%1) は %2 までで、位置には粗すぎます。求めるレベルは %3 以上です</translation>
    </message>
    <message>
        <source>the address search answered 404 Not Found</source>
        <translation>住所検索が 404 Not Found を返しました</translation>
    </message>
    <message>
        <source>no address to look up</source>
        <translation>住所がありません</translation>
    </message>
    <message>
        <source>address search: %1</source>
        <translation>住所検索: %1</translation>
    </message>
    <message>
        <source>the row&apos;s datum is the Tokyo Datum, but its position would come from its address, which the address search gives in JGD2011 (WGS 84): give the row&apos;s latitude and longitude, or its datum as 世界測地系</source>
        <translation>この行の測地系は旧日本測地系ですが、位置は住所から求めることになり、住所検索の位置は JGD2011 (世界測地系) です: この行の緯度・経度を入れるか、測地系を 世界測地系 にしてください</translation>
    </message>
    <message>
        <source>--datum tokyo is for latitudes and longitudes or survey coordinates; the list&apos;s positions come from its addresses, which the address search gives in JGD2011 (WGS 84)</source>
        <translation>--datum tokyo は緯度・経度か平面直角座標のためのものです。このリストの位置は住所から求め、住所検索の位置は JGD2011 (世界測地系) です</translation>
    </message>
    <message>
        <source>not asked yet</source>
        <translation>まだ検索していません</translation>
    </message>
    <message>
        <source>--lat, --lon, --delimiter, --encoding, --header-row, --excel, --sheet, --encoding-out, --geocode, --no-geocode, --min-level, --geocode-gap, --datum and --plane are for --csv</source>
        <translation>--lat、--lon、--delimiter、--encoding、--header-row、--excel、--sheet、--encoding-out、--geocode、--no-geocode、--min-level、--geocode-gap、--datum、--plane は --csv と共に使います</translation>
    </message>
    <message>
        <source>%1 is written as an .xlsx workbook (the program writes workbooks as .xlsx only)</source>
        <translation>%1 は .xlsx のブックとして書きます (ブックは .xlsx でだけ書きます)</translation>
    </message>
    <message>
        <source>an .xlsx workbook</source>
        <translation>.xlsx のブック</translation>
    </message>
    <message>
        <source>--resume takes CSV lists and results; a workbook is asked whole (run it again without --resume, or save the sheet as CSV)</source>
        <translation>--resume は CSV のリストと結果を読みます。ブックは全体を問い合わせます (--resume なしでもう一度実行するか、シートを CSV で保存してください)</translation>
    </message>
    <message>
        <source>--curve takes CSV lists; save the sheet as CSV for it</source>
        <translation>--curve は CSV のリストを読みます。シートを CSV で保存してください</translation>
    </message>
    <message>
        <source>--remote writes a workbook&apos;s result as a workbook: -o OUT.xlsx</source>
        <translation>--remote ではブックの結果をブックに書きます: -o OUT.xlsx</translation>
    </message>
    <message>
        <source>a workbook&apos;s result is a workbook: name it with -o OUT.xlsx (or -o OUT.csv)</source>
        <translation>ブックの結果はブックです: -o OUT.xlsx (または -o OUT.csv) で指定してください</translation>
    </message>
    <message>
        <source>%1: a workbook of more than %2 MB is not read</source>
        <translation>%1: %2 MB を超えるブックは読みません</translation>
    </message>
    <message>
        <source>--sheet is for workbooks (.xlsx, .ods)</source>
        <translation>--sheet はブック (.xlsx、.ods) に使います</translation>
    </message>
    <message>
        <source>Usage:
  tolvera-lookup LATITUDE LONGITUDE [--table PATH]
  tolvera-lookup --csv FILE [-o OUT] [--table PATH] [--lat COL --lon COL]
                 [--header-row N] [--delimiter D] [--encoding E] [--excel]
                 [--encoding-out E]
  tolvera-lookup --csv FILE.xlsx|FILE.ods [--sheet NAME|N] -o OUT.xlsx|OUT.csv ...
  tolvera-lookup --csv FILE [--geocode | --no-geocode] [--min-level L] [--datum tokyo]
                 [--plane N] [--resume OUT] ...
  tolvera-lookup --csv FILE --remote [--versions 1,2,3,4] [--fields LIST] [--hazard Y2024]
                 [--service URL] [--gap MS] [--jobs N] [--tries N] [--backoff MS]
                 [--curve FILE] [--resume OUT] [-o OUT] ...
  tolvera-lookup --help | --version

Looks up the 500 m half-mesh code (JIS X 0410) of a position given in WGS 84 decimal degrees,
after its conversion to the Tokyo Datum, and the ground amplification factor that the table
500Mesh.dat holds for that code. The numbers come from the same code as the Tolvera window and
agree with it digit for digit.

A position outside Japan (latitude 20 to 46, longitude 122 to 154: the hazard service&apos;s area)
gets no code. The message says so and names the likely mistake: a minus sign too many, or
latitude and longitude swapped.

One position:
  tolvera-lookup 35.6895 139.6917
prints
  tokyo_lat  35.6862755
  tokyo_lon  139.694901
  mesh_code  533945252
  factor     1.2345        (only when a table is used; empty when the table holds no data
                            for the code)
Negative numbers are positions, not options: tolvera-lookup -35.6895 139.6917 is an error
(exit status 1) that suggests dropping the minus sign.

A site list (--csv FILE or --list FILE, &quot;-&quot; for standard input):
  Every row of the list is kept, in its place (blank rows, and a title above the header,
  included), and so is every column, in order; these are appended:
    lat_used,lon_used,tokyo_lat,tokyo_lon,mesh_code,factor,status,error
  lat_used and lon_used are the WGS 84 position looked up, filled when the list did not give it
  as two plain decimal numbers (degrees-minutes-seconds, full-width digits, one cell for both).
  A blank row stays blank, with no status.
  status is one of (never translated, for scripts):
    ok          looked up; factor filled when a table is used
    no_data     looked up, but the table (or, with --remote, the service) holds no data for
                the position: the value is empty
    error       not looked up: the error column says why
    unanswered  (--remote) the service did not give every value: --resume asks again
  A row that cannot be looked up keeps its place, and the run goes on.

  The list may be in UTF-8 (with or without a byte-order mark) or CP932 (Shift_JIS, as
  Japanese Excel saves CSV), separated by commas, tabs or semicolons, with LF or CR LF line
  ends; a field in double quotes may hold delimiters and line breaks. The result is written the
  same way: the same encoding, byte-order mark, delimiter and line ends. A character that the
  output&apos;s encoding cannot hold is written as U+XXXX, and standard error says so.
    --delimiter D     comma, tab or semicolon (default: found from the first lines)
    --encoding E      utf-8 or cp932 (default: found from the list)
    --excel           writes what Japanese Excel opens as it should: UTF-8 with a byte-order
                      mark and CR LF line ends (with --encoding-out cp932: CP932, CR LF)
    --encoding-out E  utf-8 or cp932: the output&apos;s encoding (default: the list&apos;s)
  The summary on standard error says how the output was written.

  Workbooks: a list may be an .xlsx or .ods workbook (told by its content); the first sheet is
  read, or the one --sheet names (its name, or its number from 1). Cells are taken as the sheet
  holds them: a number as the number stored, a formula as its last calculated value. The result
  is a workbook (-o OUT.xlsx; a .ods list gives an .xlsx one), or CSV with -o OUT.csv (UTF-8
  with a byte-order mark and CR LF unless --encoding-out says otherwise); a CSV list gives a
  workbook with -o OUT.xlsx. The workbook keeps every cell as it was, gives the appended columns
  as numbers (positions, factor) or text (code, status, error), freezes the header row, fits
  the columns&apos; widths, and adds a sheet 出典 naming the table, the program and the run&apos;s date.
  An .xls workbook, one protected by a password, a --sheet the workbook lacks (the message
  lists its sheets) and a file that would unpack to more than 256 MB are refused, nothing
  written. With --remote a workbook&apos;s result is a workbook (-o OUT.xlsx): the service&apos;s numbers
  as number cells, its texts as text cells (never formulas), 出典 naming the service and the
  model versions. A workbook is asked whole: --resume and --curve take CSV lists only.

  The header is the first row that names a position or address column (title rows and blank
  rows above it are kept as they are). The position&apos;s columns are found by its names:
  緯度 / 北緯 / lat / latitude and 経度 / 東経 / lon / lng / long / longitude, with a unit or datum
  in brackets or a final point (緯度(WGS84), 経度［度］, Lat.), any case, full-width or not; or
  one column holding both (緯度経度, 座標, 位置, lat,lon: &quot;35.6895, 139.6917&quot;). 住所, 所在地 and
  address name the address column. A list without such a header is read without one only when
  its first row holds two numbers in columns 1 and 2; otherwise it is refused (exit status 2)
  with the columns found: the position&apos;s columns are never guessed.
    --lat COL --lon COL  a header name or a column number from 1 (the two together)
    --header-row N       the header is row N (counting every row from 1, blank ones too)
  Positions may be decimal degrees (full-width digits and minus signs too) or degrees, minutes
  and seconds: 35°41&apos;22.2&quot;N, 35°41′22.2″, 35度41分22.2秒, N35°41&apos;22.2&quot;, 35:41:22.2. A southern
  latitude or western longitude is outside Japan. A row with another number of fields than the
  header is an error (a surplus is kept, folded into the last column).
    -o OUT       writes the result to OUT instead of standard output.
  Standard error ends with a summary: rows read, looked up, failed.

Places that are no WGS 84 positions (with --csv):
  Addresses. A list whose header names an address column (住所, 所在地, address) and no
  position columns is placed by its addresses, through the address search of the window&apos;s
  検索 (map/addressSearchUrl in ~/.config/Tolvera/Tolvera.conf, else GSI&apos;s). These columns
  follow factor:
    geocoded_lat,geocoded_lon,geocode_match,geocode_level
  geocode_match is the address the search found; geocode_level how much of the list&apos;s address
  it covers: 番地/号, 丁目, 町字, 市区町村 or 都道府県. An address that matches nothing, several
  places equally, or only a municipality or prefecture is an error with the reason: a position
  is never guessed. The address is read before it is asked: full-width forms, a postcode in
  front, 二丁目8-1 / 2-8-1 / ２丁目８番１号 alike, a building after the number dropped. Each
  distinct address is asked once, one at a time, and the answers are kept in
  ~/.cache/Tolvera/Tolvera/address-search.jsonl: a second run asks nothing it has asked before.
  An address the search did not answer is unanswered (exit status 5); run again, or --resume.
    --geocode         places the rows by their addresses even when the header names positions
    --no-geocode      never asks the address search (an address-only list is refused)
    --min-level L     the least level taken (default 町字; also block, chome, town,
                      municipality, prefecture)
    --geocode-gap MS  the least time between two requests to the address search (default
                      1000, at least 100 and never less than --gap)
    --resume OUT      (also without --remote) takes over the rows of OUT that are done
  Tokyo Datum. --datum tokyo reads the list&apos;s latitudes and longitudes in the Tokyo Datum: the
  half-mesh code is that of the position as given (tokyo_lat, tokyo_lon), and lat_used,
  lon_used are the WGS 84 position the window&apos;s conversion takes there, which the hazard
  service is asked at. A column datum says &quot;tokyo&quot;. A 測地系 (datum) column gives each row&apos;s
  datum (日本測地系 or tokyo, 世界測地系 or wgs84; a blank cell: the list&apos;s), for positions and
  survey coordinates alike. An address has no datum: a row of an address list in the Tokyo
  Datum is an error, and --datum tokyo is refused for an address list.
  Survey coordinates. --plane N (1 to 19, or I to XIX) reads the header&apos;s X (northing) and Y
  (easting) columns, in metres, of that zone of the plane rectangular coordinate system
  (JGD2011), converted by PROJ; converted_lat, converted_lon give the position (JGD2011, as the
  service and GSI&apos;s maps take WGS 84). A coordinate outside the zone&apos;s area is an error. A 系
  (zone) column beside X and Y gives each row&apos;s zone, without --plane. With --datum tokyo (or
  日本測地系 in a 測地系 column) they are the Tokyo Datum&apos;s zones (EPSG:30161 to 30179),
  converted to Tokyo Datum latitude and longitude and coded as such.

Values from the hazard service (--remote, with --csv):
  Adds one column per model version, jshis_v1 ... jshis_v4, before the status column, with the
  factor the service gives for the position (WGS 84, as read), asked and read exactly as the
  window&apos;s 取得 button does. Versions 1 and 2 are the window&apos;s; the service also answers 3 and 4
  (its 2014 and 2020 models). A row that has no code is not asked; a position the service does
  not know (over the sea: 404) gets an empty value and the status no_data.
  --versions LIST  comma-separated versions to ask, from 1 to 4 (default 1,2).
  --fields LIST    what to give for each version, comma-separated, from arv, avs, jcode and
                   jname (default arv): the factor (column jshis_v4 for version 4), AVS30 in
                   m/s (jshis_v4_avs), the landform class&apos;s code (jshis_v4_jcode) and name
                   (jshis_v4_jname), in that order whatever the order of LIST. With arv alone
                   the service is asked as the window asks it; otherwise one request a version
                   to its GeoJSON interface gives every field.
  --hazard Y2024   adds the 30-year probabilities of seismic intensity 5-, 5+, 6- and 6+ or
                   more of the service&apos;s 2024 hazard model (average case, all sources), as the
                   service writes them: columns t30_i45_ps, t30_i50_ps, t30_i55_ps, t30_i60_ps
                   after the versions&apos; columns; one more request a row.
  --curve FILE     writes the service&apos;s hazard curves of every row asked into FILE: the 2024
                   model&apos;s (average case, all sources) over 30 and over 50 years, two more
                   requests a row. One line a point, &quot;row,version,case,eqcode,period,meshcode,
                   pgv_cm_s,probability,error&quot; (row: the list&apos;s data row from 1; pgv_cm_s: peak
                   velocity on the engineering bedrock in cm/s, before the site&apos;s ground;
                   probability: of reaching it in the period), as the service writes them; UTF-8, &quot;,&quot; and LF. A curve that cannot be had is one
                   line with the reason in error; the row&apos;s values and status stay as they are
                   and the run ends with exit status 1. Not with --resume.
  A GeoJSON value &quot;-&quot; (none) is an empty cell. A GeoJSON reply that is no FeatureCollection
  with status Success and one feature holding every value asked is a failure of that request&apos;s
  values: it is not asked again in the same run (the reply would be the same), and --resume
  asks again.
  --service URL    the service&apos;s base address; default: the window&apos;s setting (service/baseUrl
                   in ~/.config/Tolvera/Tolvera.conf, else https://www.j-shis.bosai.go.jp).
  --gap MS         the least time between the starts of two requests (default 100; 0 to 60000).
  --jobs N         connections used at once, 1 to 4 (default 1); the gap holds over all of them.
  --tries N        tries per request on time-outs, failed connections, 503 and 429 (default 4,
                   1 to 10).
  --backoff MS     wait before the second try, doubled before each further one (default 500).
  --resume OUT     takes over the service&apos;s answers of OUT, the output of an earlier run that
                   was stopped or had failures: a row with the same input fields at the same
                   place whose status is ok or no_data is not asked again (its values are
                   checked again, its local columns computed afresh with the table of this
                   run). The completed result replaces OUT (written into a new file beside it,
                   then renamed; OUT is untouched until then) unless -o names another file. A
                   missing OUT is no error: everything is asked.
  The service sets the pace: on 429 or 503 with Retry-After, every connection waits as long as
  it asks (up to 600 s); on 403 (&quot;requests exceeded the upper limits&quot;) and on a longer wait, the
  run asks nothing more, writes every row not asked as &quot;not asked&quot; (unanswered) and ends with
  exit status 5; standard error says why. Run again later with --resume.
  A value the service did not give (after the tries, any status other than 404, or a reply
  that is no good GeoJSON feature) leaves the value empty, names the column (or a request&apos;s
  columns) and the service&apos;s status or the reply&apos;s fault in the error column (&quot;jshis_v2: ...&quot;)
  and makes the row unanswered.
  Ctrl-C (or SIGTERM) starts no further request: the rows not asked yet are written as
  &quot;not asked&quot; and the output is complete and resumable.
  On a terminal, standard error shows a progress line: lines done/total, lines per second and
  the time left.
  Example:
    tolvera-lookup --csv sites.csv --remote --versions 1,2,3,4 -o sites-out.csv
    tolvera-lookup --csv sites.csv --remote --versions 1,2,3,4 --resume sites-out.csv
    tolvera-lookup --csv sites.csv --remote --versions 4 --fields avs,jname --hazard Y2024

Numbers:
  Numbers in lists use &quot;.&quot; as the decimal separator whatever the locale: a file format, not
  typed text. The grammar is the window&apos;s: optional blanks, sign, digits with at most one &quot;.&quot;,
  optional exponent (1.5e1), optional blanks. Tokyo Datum values are float32 values printed with
  nine significant digits; the factor has four decimals.

Table:
  --table PATH  the table file. Without it, 500Mesh.dat beside this program, else
                ~/.local/share/Tolvera/500Mesh.dat; with neither, no factor is looked up.
  A table must be whole (786,400,002 bytes); anything else is refused. tolvera-mktable builds
  one. The table&apos;s lock (which the window takes for each lookup) is held only while the table is
  read, a few milliseconds: the window works while a batch runs.

Exit status:
  0  done; every row was looked up
  1  done, but some rows had errors (status error; for one position: the message)
  2  usage error (unknown option, missing or extra argument, columns that do not fit the list)
  3  the table cannot be opened or is no whole table
  4  the input cannot be read (or is no UTF-8 or CP932 text), or the output cannot be written
  5  done, but the service did not give some values (run again with --resume)
  6  the service answered &quot;not found&quot; (404) to every request: is --service right?
</source>
        <translation>使い方:
  tolvera-lookup LATITUDE LONGITUDE [--table PATH]
  tolvera-lookup --csv FILE [-o OUT] [--table PATH] [--lat COL --lon COL]
                 [--header-row N] [--delimiter D] [--encoding E] [--excel]
                 [--encoding-out E]
  tolvera-lookup --csv FILE.xlsx|FILE.ods [--sheet NAME|N] -o OUT.xlsx|OUT.csv ...
  tolvera-lookup --csv FILE [--geocode | --no-geocode] [--min-level L] [--datum tokyo]
                 [--plane N] [--resume OUT] ...
  tolvera-lookup --csv FILE --remote [--versions 1,2,3,4] [--fields LIST] [--hazard Y2024]
                 [--service URL] [--gap MS] [--jobs N] [--tries N] [--backoff MS]
                 [--curve FILE] [--resume OUT] [-o OUT] ...
  tolvera-lookup --help | --version

世界測地系 (WGS 84) の十進の度で与えた位置を旧日本測地系に変換し、その位置を含む
2分の1メッシュ (500 m、JIS X 0410) のメッシュコードと、テーブル 500Mesh.dat が
そのコードに持つ地盤増幅率を求めます。数値は Tolvera のウィンドウと同じコードで
計算するので、一桁まで一致します。

日本の外の位置 (緯度 20 から 46、経度 122 から 154: 地震ハザードステーションの
範囲) にはコードを付けません。メッセージがそのことと、ありそうな誤り (余分な
マイナス記号、緯度と経度の入れ違い) を示します。

一つの位置:
  tolvera-lookup 35.6895 139.6917
の出力は
  tokyo_lat  35.6862755
  tokyo_lon  139.694901
  mesh_code  533945252
  factor     1.2345        (テーブルを使うときだけ。テーブルがそのコードのデータを
                            持たないときは空)
負の数はオプションではなく位置です: tolvera-lookup -35.6895 139.6917 はエラー
(終了ステータス 1) で、マイナス記号を取るよう勧めます。

地点リスト (--csv FILE または --list FILE、&quot;-&quot; で標準入力):
  リストの行はすべて元の位置に残し (空行とヘッダーの上の表題も)、列もすべて順に残して、
  その後ろに次の列を加えます:
    lat_used,lon_used,tokyo_lat,tokyo_lon,mesh_code,factor,status,error
  lat_used と lon_used は検索に使った WGS 84 の位置で、リストが位置を二つの十進数で
  与えなかったとき (度分秒、全角数字、一つのセルに両方) に入ります。
  空行は空のまま残し、status も付けません。
  status は次のいずれかです (スクリプトのため、翻訳しません):
    ok          検索済み。テーブルを使うときは factor に値あり
    no_data     検索済みだが、テーブル (--remote ではサービスも) にその位置のデータが
                ない: 値は空
    error       検索できなかった: 理由は error 列
    unanswered  (--remote) サービスが値をすべては返さなかった: --resume で問い合わせ直す
  検索できない行も元の位置に残り、処理は続きます。

  リストは UTF-8 (バイトオーダーマークの有無は問いません) または CP932 (Shift_JIS。
  日本語版 Excel が CSV を保存する形式) で、区切りはカンマ、タブまたはセミコロン、
  行末は LF または CR LF です。ダブルクォートで囲んだ項目は区切り文字や改行を
  含められます。結果も同じ形式 (同じエンコーディング、バイトオーダーマーク、区切り、
  行末) で書きます。出力のエンコーディングで表せない文字は U+XXXX と書き、
  標準エラーでそう伝えます。
    --delimiter D     comma、tab または semicolon (既定: 最初の数行から判定)
    --encoding E      utf-8 または cp932 (既定: リストから判定)
    --excel           日本語版 Excel が正しく開く形で書きます: バイトオーダーマーク付きの
                      UTF-8、行末 CR LF (--encoding-out cp932 と一緒なら CP932、CR LF)
    --encoding-out E  utf-8 または cp932: 出力のエンコーディング (既定: リストと同じ)
  標準エラーの集計に、出力をどう書いたかを示します。

  ブック: リストは .xlsx または .ods のブックでもかまいません (中身で判別します)。最初の
  シート、または --sheet で指定したシート (名前、または 1 から数えた番号) を読みます。
  セルはシートが持つとおりに読みます: 数値は保存された数値、数式は最後に計算された値です。
  結果はブック (-o OUT.xlsx。.ods のリストからも .xlsx を書きます)、または -o OUT.csv で
  CSV (--encoding-out で指定しない限りバイトオーダーマーク付き UTF-8、CR LF) です。CSV の
  リストも -o OUT.xlsx でブックにできます。ブックではすべてのセルを元のまま残し、加えた列を
  数値 (位置、増幅率) または文字列 (コード、status、error) とし、ヘッダー行を固定し、列幅を
  内容に合わせ、テーブル、プログラム、実行日時を示すシート「出典」を加えます。.xls のブック、
  パスワードで保護されたブック、ブックにない --sheet (メッセージにシートの一覧を示します)、
  展開すると 256 MB を超えるファイルは断り、何も書きません。--remote ではブックの結果も
  ブックです (-o OUT.xlsx): サービスの数値は数値のセル、文字列は文字列のセル (数式には
  しません) とし、「出典」にサービスとモデルのバージョンを示します。ブックは全体を問い
  合わせます: --resume と --curve は CSV のリストのみです。

  ヘッダーは、位置または住所の列を名付けている最初の行です (その上の表題や空行は
  そのまま残します)。位置の列は列名で見つけます: 緯度 / 北緯 / lat / latitude と
  経度 / 東経 / lon / lng / long / longitude。括弧で単位や測地系を添えた名前や末尾の
  ピリオド (緯度(WGS84)、経度［度］、Lat.) も、大文字小文字、全角半角も問いません。
  両方を一つの列に持つ列 (緯度経度、座標、位置、lat,lon: &quot;35.6895, 139.6917&quot;) も
  読みます。住所、所在地、address は住所の列です。そのようなヘッダーのないリストは、
  最初の行の 1 列目と 2 列目が数のときだけヘッダーなしとして読み、そうでなければ
  見つかった列を示して断ります (終了ステータス 2)。位置の列を推測はしません。
    --lat COL --lon COL  ヘッダーの列名、または 1 から数えた列番号 (二つ一緒に指定)
    --header-row N       N 行目をヘッダーとします (空行も含めて 1 から数えます)
  位置は十進の度 (全角数字やマイナス記号も可) または度分秒です: 35°41&apos;22.2&quot;N、
  35°41′22.2″、35度41分22.2秒、N35°41&apos;22.2&quot;、35:41:22.2。南緯と西経は日本の外です。
  ヘッダーと項目数が違う行はエラーです (余った項目は最後の列にまとめて残します)。
    -o OUT       結果を標準出力ではなく OUT に書きます。
  標準エラーの最後に集計 (読んだ行、検索できた行、失敗した行) を示します。

住所・旧日本測地系・平面直角座標 (--csv と共に):
  住所。ヘッダーが住所の列 (住所、所在地、address) を持ち、位置の列を持たないリストは、
  ウィンドウの「検索」と同じ住所検索 (~/.config/Tolvera/Tolvera.conf の
  map/addressSearchUrl、なければ国土地理院のもの) で位置を求めます。factor の後に
  次の列が付きます:
    geocoded_lat,geocoded_lon,geocode_match,geocode_level
  geocode_match は検索が見つけた住所、geocode_level はそれがリストの住所のどこまでに
  一致するか (番地/号、丁目、町字、市区町村、都道府県) です。何にも一致しない住所、
  複数の場所に同じだけ一致する住所、市区町村か都道府県までしか一致しない住所は、
  理由を付けたエラーになります: 位置を推測することはありません。住所は問い合わせる前に
  読み直します: 全角の形、先頭の郵便番号、二丁目8-1 / 2-8-1 / ２丁目８番１号 は同じ、
  番地の後の建物名は除きます。異なる住所ごとに一度だけ、一件ずつ問い合わせ、答えは
  ~/.cache/Tolvera/Tolvera/address-search.jsonl に保存します: 二度目の実行は
  問い合わせ済みのものを問い合わせません。検索が答えなかった住所は unanswered
  (終了コード 5) です。もう一度実行するか、--resume を使ってください。
    --geocode         ヘッダーが位置の列を持っていても住所で位置を求めます
    --no-geocode      住所検索を使いません (住所だけのリストは拒否されます)
    --min-level L     受け入れる最も粗いレベル (既定 町字。block、chome、town、
                      municipality、prefecture も可)
    --geocode-gap MS  住所検索への二つの問い合わせの最短間隔 (既定 1000、100 以上、
                      --gap 以上)
    --resume OUT      (--remote なしでも) OUT の済んだ行を引き継ぎます
  旧日本測地系。--datum tokyo はリストの緯度・経度を旧日本測地系として読みます:
  メッシュコードは与えた位置そのもの (tokyo_lat、tokyo_lon) のもの、lat_used、
  lon_used はウィンドウの変換がその位置に移す世界測地系の位置で、地震ハザード
  ステーションにはこの位置で問い合わせます。datum の列は &quot;tokyo&quot; です。測地系 (datum) の
  列は行ごとの測地系を示します (日本測地系か tokyo、世界測地系か wgs84。空欄はリストの
  測地系)。緯度・経度にも平面直角座標にも使います。住所には測地系がありません: 住所の
  リストで旧日本測地系の行はエラーとし、住所のリストに --datum tokyo は使えません。
  平面直角座標。--plane N (1 から 19、または I から XIX) はヘッダーの X (北向き) と
  Y (東向き) の列 (メートル) を、その系の平面直角座標 (JGD2011) として PROJ で
  変換します。converted_lat、converted_lon がその位置 (JGD2011。地震ハザード
  ステーションと国土地理院の地図はこれを世界測地系として扱います) です。系の範囲の
  外の座標はエラーです。X と Y の横の 系 (zone) の列は、--plane なしで行ごとの系を
  示します。--datum tokyo (または 測地系 の列の 日本測地系) では旧日本測地系の系
  (EPSG:30161 から 30179) として旧日本測地系の緯度・経度に変換し、そのままメッシュ
  コードを求めます。

地震ハザードステーションの値 (--remote、--csv と共に):
  モデルのバージョンごとに一列 (jshis_v1 ... jshis_v4) を status 列の前に加え、
  その位置 (読んだままの世界測地系) についてサービスが返す増幅率を入れます。
  問い合わせと読み取りはウィンドウの 取得 ボタンとまったく同じです。バージョン 1 と 2
  はウィンドウのもので、サービスは 3 と 4 (2014 年と 2020 年のモデル) にも答えます。
  コードのない行は問い合わせません。サービスが知らない位置 (海上: 404) の値は空で、ステータスは no_data です。
  --versions LIST  問い合わせるバージョン (1 から 4) をカンマ区切りで (既定 1,2)。
  --fields LIST    バージョンごとに出す値を arv、avs、jcode、jname からカンマ区切りで
                   (既定 arv): 増幅率 (バージョン 4 なら列 jshis_v4)、AVS30 (m/s、
                   jshis_v4_avs)、微地形区分のコード (jshis_v4_jcode) と名称
                   (jshis_v4_jname)。列は LIST の順によらずこの順です。arv だけなら
                   ウィンドウと同じ問い合わせ、それ以外はバージョンごとに GeoJSON
                   インターフェイスへの一回の問い合わせですべての値を得ます。
  --hazard Y2024   サービスの 2024 年版確率論的地震動予測地図 (平均ケース、全地震) の
                   30 年以内に震度 5弱、5強、6弱、6強以上となる確率を、サービスが
                   書いたとおりに加えます: 列 t30_i45_ps、t30_i50_ps、t30_i55_ps、
                   t30_i60_ps をバージョンの列の後に。一行につき問い合わせが一回
                   増えます。
  --curve FILE     問い合わせた行ごとに、サービスのハザードカーブ (2024 年版、平均
                   ケース、全地震の 30 年と 50 年) を FILE に書きます。一行につき問い合わせ
                   が二回増えます。一点一行で &quot;row,version,case,eqcode,period,meshcode,
                   pgv_cm_s,probability,error&quot; (row: リストのデータ行、1 から;
                   pgv_cm_s: 工学的基盤の最大速度 cm/s、地点の地盤の増幅を含まない;
                   probability: 期間内にその速度以上となる確率) を、サービスが書いたとおりに。UTF-8、&quot;,&quot; 区切り、LF。得られない
                   カーブは理由を error に書いた一行です。行の値と状態はそのままで、終了
                   状態は 1 になります。--resume とは併用できません。
  GeoJSON の値 &quot;-&quot; (値なし) は空欄になります。status が Success で、問い合わせた値を
  すべて持つ地物を一つ含む FeatureCollection でない GeoJSON の応答は、その問い合わせの
  値の失敗です: 同じ実行の中では問い合わせ直しません (同じ応答が返るため)。--resume
  で問い合わせ直します。
  --service URL    サービスのベースアドレス。既定はウィンドウの設定 (~/.config/Tolvera/
                   Tolvera.conf の service/baseUrl、なければ
                   https://www.j-shis.bosai.go.jp)。
  --gap MS         二つの問い合わせの開始の最小間隔 (既定 100、0 から 60000)。
  --jobs N         同時に使う接続の数、1 から 4 (既定 1)。間隔はすべての接続を通して
                   守ります。
  --tries N        タイムアウト、接続の失敗、503、429 のときの問い合わせごとの試行回数
                   (既定 4、1 から 10)。
  --backoff MS     二回目の試行の前の待ち時間。以後は毎回倍にします (既定 500)。
  --resume OUT     以前の実行 (中断したか失敗があったもの) の出力 OUT からサービスの
                   答えを引き継ぎます: 同じ位置にあって入力の項目が同じで、status が ok
                   か no_data の行は問い合わせません (値はあらためて検査し、ローカルの列
                   はこの実行のテーブルで計算し直します)。完成した結果で OUT を置き換え
                   ます (隣の新しいファイルに書いてから名前を変えるので、それまで OUT は
                   そのままです)。ただし -o で別のファイルを指定したときはそちらに書きま
                   す。OUT がなくてもエラーではなく、すべてを問い合わせます。
  ペースはサービスが決めます: Retry-After 付きの 429 または 503 では、すべての接続が
  求められた時間 (600 秒まで) 待ちます。403 (&quot;requests exceeded the upper limits&quot;) と
  それより長い待ちでは、以後は問い合わせず、まだ問い合わせていない行をすべて
  &quot;not asked&quot; (unanswered) として書き、終了ステータス 5 で終わります。理由は標準
  エラーに示します。後で --resume で実行し直してください。
  サービスが返さなかった値 (試行を尽くしたとき、404 以外のステータス、正しい GeoJSON
  の地物でない応答) は空のままとし、error 列に列名 (または一つの問い合わせの列名) と
  サービスのステータスまたは応答の不備を示して (&quot;jshis_v2: ...&quot;)、行を unanswered
  にします。
  Ctrl-C (または SIGTERM) の後は新しい問い合わせを始めません: まだ問い合わせていない
  行は &quot;not asked&quot; として書かれ、出力は完全で、再開できます。
  端末では、標準エラーに進み具合 (済んだ行数/全体、毎秒の行数、残り時間) を示します。
  例:
    tolvera-lookup --csv sites.csv --remote --versions 1,2,3,4 -o sites-out.csv
    tolvera-lookup --csv sites.csv --remote --versions 1,2,3,4 --resume sites-out.csv
    tolvera-lookup --csv sites.csv --remote --versions 4 --fields avs,jname --hazard Y2024

数値:
  リストの数値は、ロケールにかかわらず小数点に &quot;.&quot; を使います (入力欄の文字ではなく
  ファイル形式のため)。文法はウィンドウと同じです: 任意の空白、符号、&quot;.&quot; を高々一つ
  含む数字、任意の指数 (1.5e1)、任意の空白。旧日本測地系の値は float32 を有効数字
  9 桁で、増幅率は小数 4 桁で書きます。

テーブル:
  --table PATH  テーブルのファイル。指定がなければこのプログラムの隣の 500Mesh.dat、
                なければ ~/.local/share/Tolvera/500Mesh.dat。どちらもなければ
                増幅率は検索しません。
  テーブルは完全 (786,400,002 バイト) でなければならず、それ以外は拒否します。
  テーブルは tolvera-mktable で作れます。テーブルのロック (ウィンドウが検索ごとに
  取るもの) は読む間 (数ミリ秒) だけ持つので、バッチの実行中もウィンドウは使えます。

終了ステータス:
  0  完了。すべての行を検索できた
  1  完了したが、エラーの行がある (status が error。一つの位置ではメッセージのとおり)
  2  使い方の誤り (不明なオプション、引数の不足や過剰、リストに合わない列の指定)
  3  テーブルを開けないか、完全なテーブルでない
  4  入力を読めない (または UTF-8 でも CP932 でもない)、あるいは出力を書けない
  5  完了したが、サービスが返さなかった値がある (--resume で実行し直してください)
  6  サービスがすべての問い合わせに「見つからない」(404) と答えた: --service は正しいですか?
</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no zone of the plane coordinates (1 to 19)</source>
        <translation>&apos;%1&apos; は平面直角座標の系 (1 から 19) ではありません</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no datum this program reads (日本測地系 / tokyo, or 世界測地系 / wgs84)</source>
        <translation>&apos;%1&apos; はこのプログラムが読む測地系 (日本測地系 / tokyo、世界測地系 / wgs84) ではありません</translation>
    </message>
    <message>
        <source>the address search&apos;s answers cannot be kept in %1; a later run asks them again</source>
        <translation>住所検索の答えを %1 に保存できません。次の実行でもう一度問い合わせます</translation>
    </message>
    <message>
        <source>no address search is set</source>
        <translation>住所検索が設定されていません</translation>
    </message>
    <message>
        <source>an Excel 97-2003 workbook (.xls) is not read: save it as .xlsx (Excel: File &gt; Save As &gt; Excel Workbook) and try again</source>
        <translation>Excel 97-2003 ブック (.xls) は読みません: .xlsx で保存し直してください (Excel: ファイル &gt; 名前を付けて保存 &gt; Excel ブック)</translation>
    </message>
    <message>
        <source>the workbook is protected by a password: save a copy without the password (Excel: File &gt; Info &gt; Protect Workbook &gt; Encrypt with Password, empty) and try again</source>
        <translation>ブックはパスワードで保護されています: パスワードなしのコピーを保存してください (Excel: ファイル &gt; 情報 &gt; ブックの保護 &gt; パスワードを使用して暗号化 を空に)</translation>
    </message>
    <message>
        <source>not a workbook orcus can read: %1</source>
        <translation>読めるブックではありません: %1</translation>
    </message>
    <message>
        <source>the workbook has no sheet</source>
        <translation>ブックにシートがありません</translation>
    </message>
    <message>
        <source>--sheet %1: the workbook has no such sheet; its sheets: %2</source>
        <translation>--sheet %1: ブックにそのシートはありません。ブックのシート: %2</translation>
    </message>
    <message>
        <source>the workbook has more than %1 cells: more than a site list may take</source>
        <translation>ブックのセルが %1 を超えています: 地点リストとしては多すぎます</translation>
    </message>
    <message>
        <source>the sheet spans %1 rows by %2 columns: more than a site list may take</source>
        <translation>シートは %1 行 %2 列に広がっています: 地点リストとしては大きすぎます</translation>
    </message>
    <message>
        <source>not a workbook: its archive&apos;s directory is damaged</source>
        <translation>ブックではありません: アーカイブの目録が壊れています</translation>
    </message>
    <message>
        <source>the workbook would unpack to more than %1 MB, more than a site list may take (a damaged file or a zip bomb): nothing read</source>
        <translation>ブックを展開すると %1 MB を超えます。地点リストとしては大きすぎます (壊れたファイルか zip 爆弾): 何も読みません</translation>
    </message>
    <message>
        <source>not a workbook: a part of its archive cannot be read</source>
        <translation>ブックではありません: アーカイブの一部が読めません</translation>
    </message>
    <message>
        <source>not a workbook: a part of its archive is damaged</source>
        <translation>ブックではありません: アーカイブの一部が壊れています</translation>
    </message>
    <message>
        <source>not a workbook: its archive cannot be opened</source>
        <translation>ブックではありません: アーカイブを開けません</translation>
    </message>
    <message>
        <source>the workbook cannot be read: no room for its copy</source>
        <translation>ワークブックを読めません: その写しを置く場所がありません</translation>
    </message>
</context>
<context>
    <name>tolvera-mktable</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 を読めません: %2</translation>
    </message>
    <message>
        <source>Usage:
  tolvera-mktable [--rule centre|max|mean] [-o TABLE] FILE...
  tolvera-mktable --check TABLE
  tolvera-mktable --help | --version

Builds the local table 500Mesh.dat that the Tolvera window reads, from the
surface-ground amplification files for 250 m cells published as open data by the
national seismic-hazard service (J-SHIS), named like
Z-V3-JAPAN-AMP-VS400_M250.csv: one file for the country or one per primary
square; give them all at once.
</source>
        <translation>使い方:
  tolvera-mktable [--rule centre|max|mean] [-o TABLE] FILE...
  tolvera-mktable --check TABLE
  tolvera-mktable --help | --version

Tolvera のウィンドウが読むローカルテーブル 500Mesh.dat を、地震ハザード
ステーション (J-SHIS) がオープンデータとして公開している 250 m メッシュの
表層地盤増幅率ファイル (Z-V3-JAPAN-AMP-VS400_M250.csv のような名前) から
作ります。全国で一つのファイルでも、一次メッシュごとのファイルでもかまいま
せん。すべてを一度に与えてください。
</translation>
    </message>
    <message>
        <source>
Input:
  Comment lines begin with &quot;#&quot;; one of them names the columns, e.g.
  &quot;# CODE, JCODE, AVS, ARV&quot; (more columns may follow). Rows are comma-separated,
  with exactly as many fields as the column line names; values may be padded
  with blanks; &quot;-&quot; is no value; lines end in LF or CR LF. CODE is the 10-digit
  250 m grid-square code (JIS X 0410, WGS 84) and ARV the amplification factor,
  0 to 6.5535. A bad row (a field too many or too few, a CODE that is no 250 m
  code, an ARV that is no number or out of range) is reported on standard error
  as FILE:LINE: reason (at most 20 per file are shown) and skipped: nothing is
  clamped or guessed, and the build goes on. A later row for the same cell
  replaces an earlier one.
</source>
        <translation>
入力:
  &quot;#&quot; で始まる行はコメントで、そのうちの一行が列を名付けます (例:
  &quot;# CODE, JCODE, AVS, ARV&quot;。後ろに列が続いてもかまいません)。データ行は
  カンマ区切りで、列の行が名付けるのとちょうど同じ数の項目を持ちます。値の
  前後の空白はかまいません。&quot;-&quot; は値なしです。行末は LF または CR LF です。
  CODE は 10 桁の 250 m メッシュコード (JIS X 0410、世界測地系)、ARV は
  増幅率 (0 から 6.5535) です。不正な行 (項目の過不足、250 m メッシュコード
  でない CODE、数でないか範囲外の ARV) は標準エラーに FILE:LINE: 理由 の
  形で報告され (一つのファイルにつき 20 行まで表示)、読み飛ばされます。値を
  切り詰めたり推測したりはせず、作成は続きます。同じメッシュの行が後にあれば
  前の行に代わります。
</translation>
    </message>
    <message>
        <source>
Table:
  Every 500 m half-square code from 302200001 to 695400001 whose digits are
  valid names a half square in the Tokyo Datum, as the window computes its codes.
  The half square is taken back to WGS 84 by inverting the window&apos;s own
  conversion formula with Newton steps in extended precision (the formula at the
  result misses the target by less than 1e-15 degrees), and its record gets
  round(ARV x 10000) by the rule:
    centre  the 250 m cell that holds the half square&apos;s centre (the default)
    max     the largest ARV among the 250 m cells that the half square
            overlaps: the conservative choice for design
    mean    the mean ARV of the cells it overlaps, each weighted by the ground
            area of the half square within it
  Cells without data take no part: max and mean are those of the cells with
  data (at the coast, of the part on land); a half square without any gives 0,
  the table&apos;s &quot;no data&quot;. The file has the window&apos;s layout: 393,200,001
  little-endian unsigned 16-bit records, the record of code N at byte
  2 x (N - 302200001). It is written sparse (only blocks with a non-zero record
  take disk space) into a temporary file beside TABLE, synced, and renamed over
  TABLE only when complete: a failed or interrupted build leaves any existing
  table as it was. The rule is recorded with the file (an extended attribute)
  for --check.
</source>
        <translation>
テーブル:
  302200001 から 695400001 までの 500 m 2分の1地域メッシュコードのうち桁の
  正しいものはそれぞれ、ウィンドウがコードを求めるのと同じく日本測地系の
  2分の1メッシュを表します。そのメッシュを、ウィンドウ自身の変換式を拡張
  精度のニュートン法で逆に解いて世界測地系に戻し (結果での変換式の誤差は
  1e-15 度未満)、そのレコードに規則に従って round(ARV x 10000) を入れます:
    centre  2分の1メッシュの中心を含む 250 m メッシュ (既定)
    max     2分の1メッシュが重なる 250 m メッシュのうち最大の ARV:
            設計で安全側の選択
    mean    重なるメッシュの ARV を、それぞれに入る 2分の1メッシュの地表の
            面積で重み付けした平均
  データのないメッシュは数えません。max と mean はデータのあるメッシュだけで
  決まり (海岸では陸の部分で)、データが一つもない 2分の1メッシュは 0
  (テーブルの「データなし」) になります。ファイルはウィンドウの形式です:
  393,200,001 個のリトルエンディアン符号なし 16 ビットのレコードで、コード N
  のレコードはバイト位置 2 x (N - 302200001) にあります。疎なファイルとして
  (0 でないレコードのあるブロックだけがディスクを使います) TABLE の隣の一時
  ファイルに書き、同期してから、完成したときだけ TABLE に置き換えます。作成が
  失敗しても中断しても、既存のテーブルはそのままです。規則は --check のために
  ファイルに記録されます (拡張属性)。
</translation>
    </message>
    <message>
        <source>
  -o TABLE       the table to write. Without it: 500Mesh.dat in the user&apos;s data
                 folder (~/.local/share/Tolvera, or under $XDG_DATA_HOME), where
                 the window and tolvera-lookup look when there is none beside
                 their program.
  --rule RULE    centre, max or mean (above); centre by default.
  --check TABLE  refuses a file that is not a table (not 786,400,002 bytes);
                 else prints the rule it was built by (where recorded) and how
                 many records are set (non-zero), in total and per primary square
                 (4 digits: latitude x 1.5, longitude - 100).
  --version      prints the version.

A progress line is shown on standard error when it is a terminal. Messages are
in Japanese under a Japanese locale (LANG=ja_JP.UTF-8), in English otherwise.
</source>
        <translation>
  -o TABLE       書き出すテーブル。省略すると、ユーザーのデータフォルダ
                 (~/.local/share/Tolvera、または $XDG_DATA_HOME の下) の
                 500Mesh.dat。プログラムの隣にテーブルがないとき、ウィンドウと
                 tolvera-lookup はここを探します。
  --rule RULE    centre、max、mean のいずれか (上記)。既定は centre。
  --check TABLE  テーブルでないファイル (786,400,002 バイトでないもの) を拒み、
                 そうでなければ、作成に使った規則 (記録があれば) と、設定済み
                 (0 でない) のレコード数を、合計と一次メッシュ (4 桁: 緯度 x 1.5、
                 経度 - 100) ごとに表示します。
  --version      バージョンを表示します。

標準エラーが端末のときは進み具合を一行で表示します。メッセージは日本語の
ロケール (LANG=ja_JP.UTF-8) では日本語、それ以外では英語です。
</translation>
    </message>
    <message>
        <source>Try &apos;tolvera-mktable --help&apos;.
</source>
        <translation>&apos;tolvera-mktable --help&apos; で詳しい使い方を表示します。
</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 には値が必要です</translation>
    </message>
    <message>
        <source>%1 given twice</source>
        <translation>%1 が二度指定されました</translation>
    </message>
    <message>
        <source>unknown rule %1: give centre, max or mean</source>
        <translation>不明な規則 %1: centre、max、mean のいずれかを指定してください</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>不明なオプション %1</translation>
    </message>
    <message>
        <source>--check takes no other arguments</source>
        <translation>--check は他の引数をとりません</translation>
    </message>
    <message>
        <source>no open-data file given</source>
        <translation>オープンデータのファイルが指定されていません</translation>
    </message>
    <message>
        <source>there is no user&apos;s data folder to put the table in: give -o TABLE</source>
        <translation>テーブルを置くユーザーのデータフォルダがありません: -o TABLE を指定してください</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>フォルダ %1 を作れません</translation>
    </message>
    <message>
        <source>no -o given: the table goes to %1, where the window and tolvera-lookup find it</source>
        <translation>-o の指定がないので、テーブルはウィンドウと tolvera-lookup が見つけられる %1 に書きます</translation>
    </message>
    <message>
        <source>reading %1: %2%</source>
        <translation>%1 を読んでいます: %2%</translation>
    </message>
    <message>
        <source>%1: %2 more bad rows not shown
</source>
        <translation>%1: ほかに不正な行が %2 行あります (表示していません)
</translation>
    </message>
    <message>
        <source>no table written</source>
        <translation>テーブルは書いていません</translation>
    </message>
    <message>
        <source>writing %1: %2/%3 primary squares</source>
        <translation>%1 を書いています: 一次メッシュ %2/%3</translation>
    </message>
    <message>
        <source>wrote %1 by the rule %2: %3 of %4 half squares set, from %5 rows (%6 bad, %7 without a value, %8 outside the table&apos;s area); largest residual of the inverse conversion %9 degrees</source>
        <translation>%1 を規則 %2 で書きました: 2分の1メッシュ %4 個のうち %3 個に値を設定、読んだ行 %5 行 (不正 %6 行、値なし %7 行、テーブルの範囲外 %8 行)。逆変換の最大誤差 %9 度</translation>
    </message>
    <message>
        <source>size        %1 bytes
</source>
        <translation>サイズ            %1 バイト
</translation>
    </message>
    <message>
        <source>rule        %1: %2
</source>
        <translation>規則              %1: %2
</translation>
    </message>
    <message>
        <source>rule        not recorded (built elsewhere, or copied without its extended attributes)
</source>
        <translation>規則              記録なし (他で作られたか、拡張属性なしでコピーされたテーブル)
</translation>
    </message>
    <message>
        <source>records set %1
</source>
        <translation>設定済みレコード  %1
</translation>
    </message>
    <message>
        <source>set at numbers that are no square&apos;s code %1
</source>
        <translation>メッシュコードでない番号に設定済み %1
</translation>
    </message>
    <message>
        <source>primary  set
</source>
        <translation>一次     設定済み
</translation>
    </message>
    <message>
        <source>a row before the column line (&quot;# CODE, ..., ARV, ...&quot;)</source>
        <translation>列の行 (&quot;# CODE, ..., ARV, ...&quot;) より前にデータ行があります</translation>
    </message>
    <message>
        <source>%1 fields where the column line names %2</source>
        <translation>列の行が名付けるのは %2 項目ですが、%1 項目あります</translation>
    </message>
    <message>
        <source>CODE %1 is not a 10-digit 250 m grid-square code</source>
        <translation>CODE %1 は 10 桁の 250 m メッシュコードではありません</translation>
    </message>
    <message>
        <source>ARV %1 is not a number</source>
        <translation>ARV %1 は数ではありません</translation>
    </message>
    <message>
        <source>ARV %1 is outside the table&apos;s range 0 to 6.5535</source>
        <translation>ARV %1 はテーブルの範囲 0 から 6.5535 の外です</translation>
    </message>
    <message>
        <source>the largest factor among the 250 m cells that the half square overlaps</source>
        <translation>2分の1メッシュが重なる 250 m メッシュのうち最大の増幅率</translation>
    </message>
    <message>
        <source>the mean factor of the 250 m cells that the half square overlaps, weighted by the area in each</source>
        <translation>2分の1メッシュが重なる 250 m メッシュの増幅率を、それぞれに入る面積で重み付けした平均</translation>
    </message>
    <message>
        <source>the factor of the 250 m cell that holds the half square&apos;s centre</source>
        <translation>2分の1メッシュの中心を含む 250 m メッシュの増幅率</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>%1 に書けません</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 はフォルダです</translation>
    </message>
    <message>
        <source>cannot create a file in %1</source>
        <translation>%1 にファイルを作れません</translation>
    </message>
    <message>
        <source>cannot size %1</source>
        <translation>%1 の大きさを設定できません</translation>
    </message>
    <message>
        <source>cannot set the permissions of %1</source>
        <translation>%1 のアクセス権を設定できません</translation>
    </message>
    <message>
        <source>cannot replace %1</source>
        <translation>%1 を置き換えられません</translation>
    </message>
    <message>
        <source>%1: %2 (a table is built from the open-data files with: tolvera-mktable -o TABLE FILE...)</source>
        <translation>%1: %2 (テーブルはオープンデータのファイルから tolvera-mktable -o TABLE FILE... で作れます)</translation>
    </message>
    <message>
        <source>
Exit status:
  0  done (the table was written; or --check read a table)
  1  the table was written, but some rows were bad and skipped
  2  usage error (unknown option, missing or extra argument)
  3  the table cannot be written (or, with --check, opened or read, or the file
     is not a table); nothing was replaced
  4  an input file cannot be read, names no CODE and ARV columns, has a line
     longer than 1 MiB or gives no factor at all; nothing was written
</source>
        <translation>
終了ステータス:
  0  完了 (テーブルを書いた。または --check がテーブルを読んだ)
  1  テーブルを書いたが、不正な行があり読み飛ばした
  2  使い方の誤り (不明なオプション、引数の不足または余分)
  3  テーブルを書けない (--check では、開けない、読めない、またはテーブルで
     ない)。何も置き換えていない
  4  入力ファイルを読めない、CODE と ARV の列を名付けていない、1 MiB を超える
     行がある、または係数を一つも与えない。何も書いていない
</translation>
    </message>
    <message>
        <source>the table %1 would overwrite the input %2</source>
        <translation>テーブル %1 は入力 %2 を上書きしてしまいます</translation>
    </message>
    <message>
        <source>no row gave a factor (%1 rows read, %2 bad, %3 without a value, %4 outside the table&apos;s area): no table written, %5 is as it was</source>
        <translation>係数を与える行がありません (読んだ行 %1、不正 %2、値なし %3、テーブルの範囲外 %4): テーブルは書いていません。%5 は元のままです</translation>
    </message>
    <message>
        <source>%1: a line longer than %2 bytes, which no open-data file has: is it an open-data CSV file?</source>
        <translation>%1: %2 バイトを超える行があります (オープンデータのファイルにはありえない長さです): オープンデータの CSV ファイルですか?</translation>
    </message>
    <message>
        <source>no half square got a factor: no table written, %1 is as it was</source>
        <translation>係数の入った半メッシュがありません: テーブルは書いていません。%1 は元のままです</translation>
    </message>
</context>
<context>
    <name>tolvera-report</name>
    <message>
        <source>Try &apos;tolvera-report --help&apos;.</source>
        <translation>'tolvera-report --help' で詳しい使い方を表示します。</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 には値が必要です</translation>
    </message>
    <message>
        <source>--only takes summary or pages</source>
        <translation>--only には summary か pages を指定してください</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>不明なオプション %1</translation>
    </message>
    <message>
        <source>give either --csv LIST or LAT LON</source>
        <translation>--csv LIST か LAT LON のどちらかを指定してください</translation>
    </message>
    <message>
        <source>-o OUT.pdf is needed</source>
        <translation>-o OUT.pdf が必要です</translation>
    </message>
    <message>
        <source>no table found; the pages carry no table factor</source>
        <translation>テーブルが見つかりません。ページにテーブルの増幅率は載りません</translation>
    </message>
    <message>
        <source>-o names the list itself</source>
        <translation>-o が一覧そのものを指しています</translation>
    </message>
    <message>
        <source>-o names the table itself</source>
        <translation>-o がテーブルそのものを指しています</translation>
    </message>
    <message>
        <source>%1/%2 sites  %3/s  %4 left</source>
        <translation>%1/%2 地点  %3 地点/秒  残り %4</translation>
    </message>
    <message>
        <source>Usage:
  tolvera-report --csv LIST -o OUT.pdf [--only summary|pages] [--table PATH] [--offline]
  tolvera-report LATITUDE LONGITUDE -o OUT.pdf [--table PATH] [--offline]
  tolvera-report ... [--encoding E] [--delimiter D] [--lat COL --lon COL] [--header-row N]
                 [--sheet NAME|N] [--geocode | --no-geocode] [--min-level L] [--datum tokyo]
                 [--plane N] [--service URL] [--gap MS] [--jobs N] [--tries N] [--backoff MS]
  tolvera-report --help | --version

Writes the site report as PDF: for a list, summary pages (a table of every site&apos;s main
numbers) and then an A4 page per site; for one position, its page. Each page holds the
position as entered and as used (WGS 84 and Tokyo Datum), the half-mesh code, the table&apos;s
factor with the table&apos;s name, size, date and rule, the hazard service&apos;s factors (V1, V2),
the 2020 model&apos;s ARV, AVS30 and landform, the 2024 probabilities, the 2024 hazard curves
over 30 and 50 years (average case, every source) as a plot, the sources and what the
numbers mean, and maps at about 1:25,000 and 1:2,500 (on the summary, a map of all sites)
from the map page&apos;s tiles (the setting map/tileUrl), kept in the user&apos;s cache folder.
Runs without a screen.

  --csv LIST        a site list (&quot;-&quot; for standard input), as tolvera-lookup reads it
  -o OUT.pdf        the PDF to write
  --only summary    the summary pages only; --only pages: the site pages only
  --table PATH      the table (default: the first of the usual places that holds one)
  --offline         asks nothing: the values the service and the address search are not
                    asked for are missing (the pages say which); addresses come from the
                    address search&apos;s cache, the maps&apos; tiles from the tile cache

The list is read as tolvera-lookup reads it, with the same options (tolvera-lookup --help
says more): CSV in UTF-8 or CP932, or an .xlsx or .ods workbook; the header found by its
names; positions in decimal degrees or degrees, minutes and seconds; or addresses, Tokyo
Datum positions and plane survey coordinates.
  --encoding E      utf-8 or cp932 (default: found from the list)
  --delimiter D     comma, tab or semicolon (default: found from the first lines)
  --lat COL --lon COL  the position&apos;s columns: a header name or a column number from 1
  --header-row N    the header is row N (counting every row from 1)
  --sheet NAME|N    a workbook&apos;s sheet, by its name or its number from 1 (default: the first)
  --geocode, --no-geocode, --min-level L, --geocode-gap MS
                    the address search, as tolvera-lookup asks it (its cache too)
  --datum tokyo     the list&apos;s latitudes and longitudes are in the Tokyo Datum
  --plane N         the list holds X and Y of zone N of the plane rectangular coordinates

The hazard service is asked as tolvera-lookup --remote asks it, with the same pace:
  --service URL     the service&apos;s base address (default: the setting the window uses)
  --gap MS          the least time between the starts of two requests (default 100)
  --jobs N          connections used at once, 1 to 4 (default 1)
  --tries N         tries per request on time-outs, 503 and 429 (default 4)
  --backoff MS      wait before the second try, doubled before each further one (default 500)

On a terminal, standard error shows a progress line while the service is asked: sites
done/all, sites a second and the time left; then the pages are laid out and printed.

Exit status:
  0  the report is written, with every value
  1  the report is written, but some sites have no half-mesh code (their pages say why)
  2  the command line is wrong
  3  the table cannot be opened or is no whole table
  4  the list cannot be read, or the PDF not written
  5  the report is written, but values or hazard curves of the service, or map tiles, are
     missing: not answered (the pages say why) or not asked (--offline)
</source>
        <translation>使い方:
  tolvera-report --csv LIST -o OUT.pdf [--only summary|pages] [--table PATH] [--offline]
  tolvera-report LATITUDE LONGITUDE -o OUT.pdf [--table PATH] [--offline]
  tolvera-report ... [--encoding E] [--delimiter D] [--lat COL --lon COL] [--header-row N]
                 [--sheet NAME|N] [--geocode | --no-geocode] [--min-level L] [--datum tokyo]
                 [--plane N] [--service URL] [--gap MS] [--jobs N] [--tries N] [--backoff MS]
  tolvera-report --help | --version

地点の報告書を PDF で書き出します。地点一覧からは、まとめのページ (全地点の主な数値の表)
に続いて地点ごとに A4 で 1 ページ、位置 1 つからはそのページを作ります。各ページには、入力
された位置と使った位置 (世界測地系と日本測地系)、2分の1メッシュのコード、テーブルの増幅率
とテーブルのファイル名・大きさ・日付・規則、ハザードサービスの増幅率 (V1、V2)、2020 年モデル
の ARV・AVS30・微地形区分、2024 年の確率、2024 年の今後 30 年と 50 年のハザードカーブ (平均
ケース、全地震) の図、出典と数値の意味、約 1:25,000 と 1:2,500 の地図 (まとめのページには
全地点の地図) を載せます。地図のタイルは地図ページと同じもの (設定 map/tileUrl) で、ユーザー
のキャッシュフォルダーに残します。画面なしで動きます。

  --csv LIST        地点一覧 ("-" で標準入力)。tolvera-lookup と同じように読みます
  -o OUT.pdf        書き出す PDF
  --only summary    まとめのページだけ。--only pages: 地点のページだけ
  --table PATH      テーブル (既定: いつもの場所のうちテーブルのある最初のもの)
  --offline         何も問い合わせません。サービスと住所検索に問い合わせなかった値は欠けます
                    (どの値かはページに書きます)。住所は住所検索のキャッシュから、地図のタイル
                    はタイルのキャッシュから引きます

地点一覧は tolvera-lookup と同じ規則・同じオプションで読みます (詳しくは tolvera-lookup
--help)。UTF-8 か CP932 の CSV、または .xlsx か .ods のワークブック。見出しは列名で見つけ、
位置は 10 進の度か度分秒。住所、日本測地系の位置、平面直角座標も読めます。
  --encoding E      utf-8 か cp932 (既定: 一覧から判断)
  --delimiter D     comma、tab、semicolon (既定: 最初の数行から判断)
  --lat COL --lon COL  位置の列: 見出しの名前か 1 から数えた列番号
  --header-row N    見出しは N 行目 (空行も含めて 1 から数えます)
  --sheet NAME|N    ワークブックのシート。名前か 1 から数えた番号 (既定: 最初のシート)
  --geocode, --no-geocode, --min-level L, --geocode-gap MS
                    住所検索。tolvera-lookup と同じように問い合わせます (キャッシュも同じ)
  --datum tokyo     一覧の緯度・経度は日本測地系
  --plane N         一覧は平面直角座標の第 N 系の X と Y

ハザードサービスには tolvera-lookup --remote と同じように、同じ間隔で問い合わせます:
  --service URL     サービスのベースアドレス (既定: ウィンドウが使う設定)
  --gap MS          2 つのリクエストの開始の最短間隔 (既定 100)
  --jobs N          同時に使う接続数、1 から 4 (既定 1)
  --tries N         タイムアウト・503・429 のときのリクエストあたりの試行回数 (既定 4)
  --backoff MS      2 回目の試行までの待ち時間。その後は試行ごとに 2 倍 (既定 500)

端末では、サービスに問い合わせている間、標準エラーに進み具合を表示します: 済んだ地点数/全
地点数、1 秒あたりの地点数、残り時間。その後、ページを組んで印刷します。

終了ステータス:
  0  報告書を書き出しました。値はすべてそろっています
  1  報告書を書き出しましたが、2分の1メッシュのコードのない地点があります (理由はその
     ページに書きます)
  2  コマンドラインが正しくありません
  3  テーブルを開けないか、完全なテーブルではありません
  4  一覧を読めないか、PDF を書き出せません
  5  報告書を書き出しましたが、サービスの値、ハザードカーブか地図のタイルが欠けています:
     応答がなかった (理由はページに書きます) か、問い合わせていません (--offline)
</translation>
    </message>
    <message>
        <source>--lat, --lon, --delimiter, --encoding, --header-row, --sheet, --geocode, --no-geocode, --min-level, --geocode-gap, --datum and --plane are for --csv</source>
        <translation>--lat、--lon、--delimiter、--encoding、--header-row、--sheet、--geocode、--no-geocode、--min-level、--geocode-gap、--datum、--plane は --csv と一緒に指定します</translation>
    </message>
    <message>
        <source>--offline asks no service; leave out --service, --gap, --jobs, --tries and --backoff</source>
        <translation>--offline はサービスに問い合わせません。--service、--gap、--jobs、--tries、--backoff は指定しないでください</translation>
    </message>
    <message>
        <source>laying out and printing the pages (%1 sites)</source>
        <translation>ページを組んで印刷しています (%1 地点)</translation>
    </message>
    <message>
        <source>--sheet is for workbooks (.xlsx, .ods)</source>
        <translation>--sheet はワークブック (.xlsx、.ods) 用です</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 を読めません: %2</translation>
    </message>
</context>
</TS>
