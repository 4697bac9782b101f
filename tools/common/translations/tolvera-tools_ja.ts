<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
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
        <source>
Exit status:
  0  done (the table was written; or --check read a table)
  1  the table was written, but some rows were bad and skipped
  2  usage error (unknown option, missing or extra argument)
  3  the table cannot be written (or, with --check, opened or read, or the file
     is not a table); nothing was replaced
  4  an input file cannot be read or names no CODE and ARV columns; nothing was
     written
</source>
        <translation>
終了ステータス:
  0  完了 (テーブルを書いた。または --check がテーブルを読んだ)
  1  テーブルを書いたが、不正な行があり読み飛ばした
  2  使い方の誤り (不明なオプション、引数の不足または余分)
  3  テーブルを書けない (--check では、開けない、読めない、またはテーブルで
     ない)。何も置き換えていない
  4  入力ファイルを読めないか、CODE と ARV の列を名付けていない。何も書いて
     いない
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
        <source>%1 is not a table: it holds text (an open-data file? Build a table from it with: tolvera-mktable -o TABLE FILE)</source>
        <translation>%1 はテーブルではありません: 中身はテキストです (オープンデータのファイルなら、tolvera-mktable -o TABLE FILE でテーブルを作れます)</translation>
    </message>
    <message>
        <source>%1 is not a table: it has %2 bytes, a table has %3</source>
        <translation>%1 はテーブルではありません: %2 バイトですが、テーブルは %3 バイトです</translation>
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
</context>
</TS>
