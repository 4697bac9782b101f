<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ServiceSettings</name>
    <message>
        <source>%1 の値「%2」は使えないため既定値を使います</source>
        <translation>%1: the value “%2” cannot be used; the default is used instead</translation>
    </message>
</context>
<context>
    <name>SysUtils</name>
    <message>
        <source>浮動小数点数のオーバーフロー</source>
        <translation>Floating point overflow</translation>
    </message>
    <message>
        <source>不正な浮動小数点数演算命令</source>
        <translation>Invalid floating point operation</translation>
    </message>
    <message>
        <source>ファイル %1 は開けません。 %2 </source>
        <translation>cannot open file %1: %2</translation>
    </message>
    <message>
        <source>Interface はサポートされていません</source>
        <translation>Interface not supported</translation>
    </message>
    <message>
        <source>リストのインデックスが範囲を超えています (%1)</source>
        <translation>List index out of bounds (%1)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; は浮動小数点数ではありません</source>
        <translation>&apos;%1&apos; is not a valid floating point value</translation>
    </message>
    <message>
        <source>&apos;%1&apos; は有効な整数値ではありません</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
</context>
</TS>
