<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>AboutBox</name>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About Lumeko</translation>
    </message>
    <message>
        <source>Lumeko95</source>
        <translation>Lumeko95</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Filter</name>
    <message>
        <source>フィルタ</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>行番号(&amp;N)</source>
        <translation>Line &amp;numbers</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>論理行</source>
        <translation>Logical lines</translation>
    </message>
    <message>
        <source>印刷行</source>
        <translation>Printed lines</translation>
    </message>
    <message>
        <source>罫線連続処理(&amp;R)</source>
        <translation>Join &amp;ruled lines</translation>
    </message>
    <message>
        <source>細罫線幅(&amp;S)：</source>
        <translation>Thin rule width (&amp;S):</translation>
    </message>
    <message>
        <source>ドット</source>
        <translation>dots</translation>
    </message>
    <message>
        <source>太罫線幅(&amp;T)：</source>
        <translation>&amp;Thick rule width:</translation>
    </message>
    <message>
        <source>禁則処理(&amp;K)</source>
        <translation>&amp;Kinsoku line breaking</translation>
    </message>
    <message>
        <source>禁則の規則(&amp;B)</source>
        <translation>&amp;Breaking rules</translation>
    </message>
    <message>
        <source>標準</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>JLREQ(日本語組版処理の要件)</source>
        <translation>JLREQ (Japanese text layout requirements)</translation>
    </message>
    <message>
        <source>ﾜｰﾄﾞﾗｯﾋﾟﾝｸﾞ(&amp;W)</source>
        <translation>&amp;Word wrapping</translation>
    </message>
    <message>
        <source>ｼﾞｬｽﾃｨﾌｨｹｰｼｮﾝ(&amp;J)</source>
        <translation>&amp;Justification</translation>
    </message>
    <message>
        <source>^Z(EOF)ｽｷｯﾌﾟ(&amp;Z)</source>
        <translation>Skip ^&amp;Z (EOF)</translation>
    </message>
    <message>
        <source>JIS,EUC→ｼﾌﾄJIS(&amp;T)</source>
        <translation>JIS, EUC → Shift-JIS (&amp;T)</translation>
    </message>
    <message>
        <source>文字コード(&amp;C)</source>
        <translation>&amp;Character encoding</translation>
    </message>
    <message>
        <source>文字コード</source>
        <translation>Character encoding</translation>
    </message>
    <message>
        <source>シフトJIS(フィルタどおり)</source>
        <translation>Shift-JIS (as the filter says)</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>自動判別</source>
        <translation>Detect automatically</translation>
    </message>
    <message>
        <source>EUC-JP</source>
        <translation>EUC-JP</translation>
    </message>
    <message>
        <source>ISO-8859-1 / Windows-1252</source>
        <translation>ISO-8859-1 / Windows-1252</translation>
    </message>
    <message>
        <source>ISO-8859-15</source>
        <translation>ISO-8859-15</translation>
    </message>
    <message>
        <source>KOI8-R</source>
        <translation>KOI8-R</translation>
    </message>
    <message>
        <source>UTF-16</source>
        <translation>UTF-16</translation>
    </message>
    <message>
        <source>URLデコード(&amp;D)</source>
        <translation>URL &amp;decoding</translation>
    </message>
    <message>
        <source>改ﾍﾟｰｼﾞ制御文字列(&amp;L)：</source>
        <translation>Page break string (&amp;L):</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>Header</name>
    <message>
        <source>ヘッダ・フッタ</source>
        <translation>Header and Footer</translation>
    </message>
    <message>
        <source>ヘッダ印刷(&amp;H)</source>
        <translation>Print &amp;header</translation>
    </message>
    <message>
        <source>ヘッダ設定(&amp;D)...</source>
        <translation>Hea&amp;der settings...</translation>
    </message>
    <message>
        <source>フッタ印刷(&amp;F)</source>
        <translation>Print &amp;footer</translation>
    </message>
    <message>
        <source>フッタ設定(&amp;T)...</source>
        <translation>Foo&amp;ter settings...</translation>
    </message>
    <message>
        <source>偶数ページでヘッダ・フッタを左右逆(&amp;I)</source>
        <translation>M&amp;irror header and footer on even pages</translation>
    </message>
    <message>
        <source>テキスト枠印刷(&amp;B)</source>
        <translation>Print a &amp;box round the text</translation>
    </message>
    <message>
        <source>余白(&amp;M)：</source>
        <translation>&amp;Margin:</translation>
    </message>
    <message>
        <source>ミリ</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>線幅(&amp;L)：</source>
        <translation>&amp;Line width:</translation>
    </message>
    <message>
        <source>ドット</source>
        <translation>dots</translation>
    </message>
    <message>
        <source>角を丸める(&amp;A)</source>
        <translation>Round the corners (&amp;A)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>Injihosei</name>
    <message>
        <source>印字位置補正</source>
        <translation>Print Position Adjustment</translation>
    </message>
    <message>
        <source>印字上端補正(&amp;T)：</source>
        <translation>&amp;Top edge adjustment:</translation>
    </message>
    <message>
        <source>ミリ</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>印字左端補正(&amp;L)：</source>
        <translation>&amp;Left edge adjustment:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>用紙サイズ：</source>
        <translation>Paper size:</translation>
    </message>
    <message>
        <source>×</source>
        <translation>×</translation>
    </message>
</context>
<context>
    <name>Layout</name>
    <message>
        <source>印刷レイアウト</source>
        <translation>Print Layout</translation>
    </message>
    <message>
        <source>１行文字数(&amp;W)：</source>
        <translation>Characters per line (&amp;W):</translation>
    </message>
    <message>
        <source>字</source>
        <translation>chars</translation>
    </message>
    <message>
        <source>１ページ行数(&amp;L)：</source>
        <translation>&amp;Lines per page:</translation>
    </message>
    <message>
        <source>行</source>
        <translation>lines</translation>
    </message>
    <message>
        <source>文字間隔(&amp;K)：</source>
        <translation>Character spacing (&amp;K):</translation>
    </message>
    <message>
        <source>ドット</source>
        <translation>dots</translation>
    </message>
    <message>
        <source>行間隔(&amp;S)：</source>
        <translation>Line &amp;spacing:</translation>
    </message>
    <message>
        <source>/10ミリ</source>
        <translation>/10 mm</translation>
    </message>
    <message>
        <source>タブ位置(&amp;A)：</source>
        <translation>T&amp;ab stops:</translation>
    </message>
    <message>
        <source>字毎</source>
        <translation>chars apart</translation>
    </message>
    <message>
        <source>上端マージン(&amp;T)：</source>
        <translation>&amp;Top margin:</translation>
    </message>
    <message>
        <source>ミリ</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>←中央→</source>
        <translation>← Centre →</translation>
    </message>
    <message>
        <source>下端マージン：</source>
        <translation>Bottom margin:</translation>
    </message>
    <message>
        <source>左端マージン(&amp;M)：</source>
        <translation>Left &amp;margin:</translation>
    </message>
    <message>
        <source>右端マージン：</source>
        <translation>Right margin:</translation>
    </message>
    <message>
        <source>偶数ページマージン(&amp;I)：</source>
        <translation>Even-page marg&amp;in:</translation>
    </message>
    <message>
        <source>用紙サイズ(&amp;P)：</source>
        <translation>&amp;Paper size:</translation>
    </message>
    <message>
        <source>用紙サイズ</source>
        <translation>Paper size</translation>
    </message>
    <message>
        <source>向き(&amp;O)：</source>
        <translation>&amp;Orientation:</translation>
    </message>
    <message>
        <source>用紙の向き</source>
        <translation>Paper orientation</translation>
    </message>
    <message>
        <source>用紙に合わせる</source>
        <translation>Fit to paper</translation>
    </message>
    <message>
        <source>この行数と文字数が用紙に収まる最大の文字の大きさにします</source>
        <translation>Use the largest character size at which these lines and characters fit on the paper</translation>
    </message>
    <message>
        <source>段組印刷(&amp;D)</source>
        <translation>Columns (&amp;D)</translation>
    </message>
    <message>
        <source>1段</source>
        <translation>1 column</translation>
    </message>
    <message>
        <source>2段</source>
        <translation>2 columns</translation>
    </message>
    <message>
        <source>3段</source>
        <translation>3 columns</translation>
    </message>
    <message>
        <source>4段</source>
        <translation>4 columns</translation>
    </message>
    <message>
        <source>袋とじ印刷(&amp;F)：</source>
        <translation>&amp;Folded sheets:</translation>
    </message>
    <message>
        <source>段間マージン(&amp;E)：</source>
        <translation>Column gap (&amp;E):</translation>
    </message>
    <message>
        <source>両面印刷(&amp;R)</source>
        <translation>Two-sided p&amp;rinting</translation>
    </message>
    <message>
        <source>しない</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>奇数→偶数</source>
        <translation>Odd → even</translation>
    </message>
    <message>
        <source>偶数→奇数</source>
        <translation>Even → odd</translation>
    </message>
    <message>
        <source>フォント...</source>
        <translation>Font...</translation>
    </message>
    <message>
        <source>ヘッダ・フッタ...</source>
        <translation>Header/Footer...</translation>
    </message>
    <message>
        <source>フィルタ...</source>
        <translation>Filter...</translation>
    </message>
    <message>
        <source>プリンタ設定...</source>
        <translation>Printer Setup...</translation>
    </message>
    <message>
        <source>印字位置補正...</source>
        <translation>Print Position...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>LoadStyle</name>
    <message>
        <source>スタイル呼出</source>
        <translation>Load Style</translation>
    </message>
    <message>
        <source>呼出スタイル名(&amp;N)：</source>
        <translation>Style to load (&amp;N):</translation>
    </message>
    <message>
        <source>関連付けファイル(&amp;F)：</source>
        <translation>Associated &amp;files:</translation>
    </message>
    <message>
        <source>スタイル一覧(&amp;L)：</source>
        <translation>Style &amp;list:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>その他のオプション</source>
        <translation>Other Options</translation>
    </message>
    <message>
        <source>起動エディタ名(&amp;E)：</source>
        <translation>&amp;Editor command:</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>保存可能スタイル数(&amp;N)：</source>
        <translation>&amp;Number of styles:</translation>
    </message>
    <message>
        <source>ｳｲﾝﾄﾞｳｻｲｽﾞの自動変更(&amp;S)</source>
        <translation>Automatic window &amp;size</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>PrintDialog</name>
    <message>
        <source>印刷</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>全ページ(&amp;A)</source>
        <translation>&amp;All pages</translation>
    </message>
    <message>
        <source>現在のページ(&amp;N)</source>
        <translation>Current page (&amp;N)</translation>
    </message>
    <message>
        <source>先頭から現在ﾍﾟｰｼﾞまで(&amp;T)</source>
        <translation>From the first page &amp;to the current one</translation>
    </message>
    <message>
        <source>現在から最終ﾍﾟｰｼﾞまで(&amp;B)</source>
        <translation>From the current page to the last (&amp;B)</translation>
    </message>
    <message>
        <source>ページ指定(&amp;R)：</source>
        <translation>Page &amp;range:</translation>
    </message>
    <message>
        <source>ページから(&amp;F)</source>
        <translation>&amp;from</translation>
    </message>
    <message>
        <source>ページまで(&amp;L)</source>
        <translation>to (&amp;L)</translation>
    </message>
    <message>
        <source>先頭ページ番号(&amp;I)：</source>
        <translation>F&amp;irst page number:</translation>
    </message>
    <message>
        <source>印刷範囲内(&amp;G)</source>
        <translation>Within the ran&amp;ge</translation>
    </message>
    <message>
        <source>印刷部数(&amp;C)</source>
        <translation>&amp;Copies</translation>
    </message>
    <message>
        <source>部</source>
        <translation>copies</translation>
    </message>
    <message>
        <source>部単位で印刷(&amp;P)</source>
        <translation>Collate (&amp;P)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>PrintStopWindow</name>
    <message>
        <source>印刷中</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>Page 1 / 1</source>
        <translation>Page 1 / 1</translation>
    </message>
    <message>
        <source>印刷中止</source>
        <translation>Stop Printing</translation>
    </message>
</context>
<context>
    <name>QAbstractSpinBox</name>
    <message>
        <source>&amp;Step up</source>
        <translation>&amp;Step up</translation>
    </message>
    <message>
        <source>Step &amp;down</source>
        <translation>Step &amp;down</translation>
    </message>
</context>
<context>
    <name>SaveStyle</name>
    <message>
        <source>スタイル保存</source>
        <translation>Save Style</translation>
    </message>
    <message>
        <source>保存スタイル名(&amp;N)：</source>
        <translation>Style &amp;name:</translation>
    </message>
    <message>
        <source>関連付けファイル(&amp;F)：</source>
        <translation>Associated &amp;files:</translation>
    </message>
    <message>
        <source>スタイル一覧(&amp;L)：</source>
        <translation>Style &amp;list:</translation>
    </message>
    <message>
        <source>上へ</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下へ</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>SetFooter</name>
    <message>
        <source>フッタ設定</source>
        <translation>Footer Settings</translation>
    </message>
    <message>
        <source>フッタ書式(&amp;F)：</source>
        <translation>&amp;Footer format:</translation>
    </message>
    <message>
        <source>フッタマージン(&amp;M)：</source>
        <translation>Footer &amp;margin:</translation>
    </message>
    <message>
        <source>ミリ</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>罫線(&amp;K)</source>
        <translation>Rules (&amp;K)</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>上線</source>
        <translation>Line above</translation>
    </message>
    <message>
        <source>囲み枠</source>
        <translation>Box</translation>
    </message>
    <message>
        <source>罫線幅(&amp;W)：</source>
        <translation>Rule &amp;width:</translation>
    </message>
    <message>
        <source>ドット</source>
        <translation>dots</translation>
    </message>
    <message>
        <source>書式マクロ</source>
        <translation>Format macros</translation>
    </message>
    <message>
        <source>%y</source>
        <translation>%y</translation>
    </message>
    <message>
        <source>西暦2桁</source>
        <translation>Year (2 digits)</translation>
    </message>
    <message>
        <source>%Y</source>
        <translation>%Y</translation>
    </message>
    <message>
        <source>西暦4桁</source>
        <translation>Year (4 digits)</translation>
    </message>
    <message>
        <source>%g</source>
        <translation>%g</translation>
    </message>
    <message>
        <source>平成</source>
        <translation>Japanese era year</translation>
    </message>
    <message>
        <source>%m</source>
        <translation>%m</translation>
    </message>
    <message>
        <source>月(1-12)</source>
        <translation>Month (1-12)</translation>
    </message>
    <message>
        <source>%d</source>
        <translation>%d</translation>
    </message>
    <message>
        <source>日</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>%w</source>
        <translation>%w</translation>
    </message>
    <message>
        <source>曜日(日-土)</source>
        <translation>Weekday (Japanese)</translation>
    </message>
    <message>
        <source>%N</source>
        <translation>%N</translation>
    </message>
    <message>
        <source>月(Jan-Dec)</source>
        <translation>Month (Jan-Dec)</translation>
    </message>
    <message>
        <source>%W</source>
        <translation>%W</translation>
    </message>
    <message>
        <source>曜日(Sun-Sat)</source>
        <translation>Weekday (Sun-Sat)</translation>
    </message>
    <message>
        <source>%H</source>
        <translation>%H</translation>
    </message>
    <message>
        <source>時(24時)</source>
        <translation>Hour (24 h)</translation>
    </message>
    <message>
        <source>%M</source>
        <translation>%M</translation>
    </message>
    <message>
        <source>分</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>%S</source>
        <translation>%S</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Second</translation>
    </message>
    <message>
        <source>%h</source>
        <translation>%h</translation>
    </message>
    <message>
        <source>時(12時)</source>
        <translation>Hour (12 h)</translation>
    </message>
    <message>
        <source>%n</source>
        <translation>%n</translation>
    </message>
    <message>
        <source>AM/PM</source>
        <translation>AM/PM</translation>
    </message>
    <message>
        <source>%f</source>
        <translation>%f</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>%F</source>
        <translation>%F</translation>
    </message>
    <message>
        <source>ﾊﾟｽ付ﾌｧｲﾙ名</source>
        <translation>File name with path</translation>
    </message>
    <message>
        <source>%u</source>
        <translation>%u</translation>
    </message>
    <message>
        <source>ユーザ名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>%s</source>
        <translation>%s</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙｻｲｽﾞ</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>%ｔ</source>
        <translation>%ｔ</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙﾀｲﾑ</source>
        <translation>File time</translation>
    </message>
    <message>
        <source>%p</source>
        <translation>%p</translation>
    </message>
    <message>
        <source>ﾍﾟｰｼﾞ番号</source>
        <translation>Page number</translation>
    </message>
    <message>
        <source>%P</source>
        <translation>%P</translation>
    </message>
    <message>
        <source>ﾍﾟｰｼﾞ数</source>
        <translation>Page count</translation>
    </message>
    <message>
        <source>|</source>
        <translation>|</translation>
    </message>
    <message>
        <source>セパレータ</source>
        <translation>Separator</translation>
    </message>
    <message>
        <source>本文参照マクロ</source>
        <translation>Text reference macros</translation>
    </message>
    <message>
        <source>挿入</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>ｷｰﾜｰﾄﾞ(&amp;K)：</source>
        <translation>&amp;Keyword:</translation>
    </message>
    <message>
        <source>ｷｰﾜｰﾄﾞ位置(&amp;P)：</source>
        <translation>Keyword &amp;position:</translation>
    </message>
    <message>
        <source>参照位置(&amp;R)：</source>
        <translation>&amp;Reference position:</translation>
    </message>
    <message>
        <source>参照文字数(&amp;L)：</source>
        <translation>Reference &amp;length:</translation>
    </message>
    <message>
        <source>大文字・小文字の区別</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>フォント...</source>
        <translation>Font...</translation>
    </message>
    <message>
        <source>フッタ確認</source>
        <translation>Footer Preview</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>SetHeader</name>
    <message>
        <source>ヘッダ設定</source>
        <translation>Header Settings</translation>
    </message>
    <message>
        <source>ヘッダ書式(&amp;F)：</source>
        <translation>Header &amp;format:</translation>
    </message>
    <message>
        <source>ヘッダマージン(&amp;M)：</source>
        <translation>Header &amp;margin:</translation>
    </message>
    <message>
        <source>ミリ</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>罫線(&amp;K)</source>
        <translation>Rules (&amp;K)</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>下線</source>
        <translation>Line below</translation>
    </message>
    <message>
        <source>囲み枠</source>
        <translation>Box</translation>
    </message>
    <message>
        <source>罫線幅(&amp;W)：</source>
        <translation>Rule &amp;width:</translation>
    </message>
    <message>
        <source>ドット</source>
        <translation>dots</translation>
    </message>
    <message>
        <source>書式マクロ</source>
        <translation>Format macros</translation>
    </message>
    <message>
        <source>%y</source>
        <translation>%y</translation>
    </message>
    <message>
        <source>西暦2桁</source>
        <translation>Year (2 digits)</translation>
    </message>
    <message>
        <source>%Y</source>
        <translation>%Y</translation>
    </message>
    <message>
        <source>西暦4桁</source>
        <translation>Year (4 digits)</translation>
    </message>
    <message>
        <source>%g</source>
        <translation>%g</translation>
    </message>
    <message>
        <source>平成</source>
        <translation>Japanese era year</translation>
    </message>
    <message>
        <source>%m</source>
        <translation>%m</translation>
    </message>
    <message>
        <source>月(1-12)</source>
        <translation>Month (1-12)</translation>
    </message>
    <message>
        <source>%d</source>
        <translation>%d</translation>
    </message>
    <message>
        <source>日</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>%w</source>
        <translation>%w</translation>
    </message>
    <message>
        <source>曜日(日-土)</source>
        <translation>Weekday (Japanese)</translation>
    </message>
    <message>
        <source>%N</source>
        <translation>%N</translation>
    </message>
    <message>
        <source>月(Jan-Dec)</source>
        <translation>Month (Jan-Dec)</translation>
    </message>
    <message>
        <source>%W</source>
        <translation>%W</translation>
    </message>
    <message>
        <source>曜日(Sun-Sat)</source>
        <translation>Weekday (Sun-Sat)</translation>
    </message>
    <message>
        <source>%H</source>
        <translation>%H</translation>
    </message>
    <message>
        <source>時(24時)</source>
        <translation>Hour (24 h)</translation>
    </message>
    <message>
        <source>%M</source>
        <translation>%M</translation>
    </message>
    <message>
        <source>分</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>%S</source>
        <translation>%S</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Second</translation>
    </message>
    <message>
        <source>%h</source>
        <translation>%h</translation>
    </message>
    <message>
        <source>時(12時)</source>
        <translation>Hour (12 h)</translation>
    </message>
    <message>
        <source>%n</source>
        <translation>%n</translation>
    </message>
    <message>
        <source>AM/PM</source>
        <translation>AM/PM</translation>
    </message>
    <message>
        <source>%f</source>
        <translation>%f</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>%F</source>
        <translation>%F</translation>
    </message>
    <message>
        <source>ﾊﾟｽ付ﾌｧｲﾙ名</source>
        <translation>File name with path</translation>
    </message>
    <message>
        <source>%u</source>
        <translation>%u</translation>
    </message>
    <message>
        <source>ユーザ名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>%s</source>
        <translation>%s</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙｻｲｽﾞ</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>%t</source>
        <translation>%t</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙﾀｲﾑ</source>
        <translation>File time</translation>
    </message>
    <message>
        <source>%p</source>
        <translation>%p</translation>
    </message>
    <message>
        <source>ﾍﾟｰｼﾞ番号</source>
        <translation>Page number</translation>
    </message>
    <message>
        <source>%P</source>
        <translation>%P</translation>
    </message>
    <message>
        <source>ﾍﾟｰｼﾞ数</source>
        <translation>Page count</translation>
    </message>
    <message>
        <source>|</source>
        <translation>|</translation>
    </message>
    <message>
        <source>セパレータ</source>
        <translation>Separator</translation>
    </message>
    <message>
        <source>本文参照マクロ</source>
        <translation>Text reference macros</translation>
    </message>
    <message>
        <source>挿入</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>ｷｰﾜｰﾄﾞ(&amp;K)：</source>
        <translation>&amp;Keyword:</translation>
    </message>
    <message>
        <source>ｷｰﾜｰﾄﾞ位置(&amp;P)：</source>
        <translation>Keyword &amp;position:</translation>
    </message>
    <message>
        <source>参照位置(&amp;R)：</source>
        <translation>&amp;Reference position:</translation>
    </message>
    <message>
        <source>参照文字数(&amp;L)：</source>
        <translation>Reference &amp;length:</translation>
    </message>
    <message>
        <source>大文字・小文字の区別</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>フォント...</source>
        <translation>Font...</translation>
    </message>
    <message>
        <source>ヘッダ確認</source>
        <translation>Header Preview</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>起動時のオプション</source>
        <translation>Startup Options</translation>
    </message>
    <message>
        <source>起動時に最小化(&amp;M)</source>
        <translation>Start &amp;minimised</translation>
    </message>
    <message>
        <source>起動時にｸﾘｯﾌﾟﾎﾞｰﾄﾞ読込(&amp;C)</source>
        <translation>Read the &amp;clipboard at start</translation>
    </message>
    <message>
        <source>起動時にスタイル選択(&amp;S)</source>
        <translation>Choose a &amp;style at start</translation>
    </message>
    <message>
        <source>起動時に印刷(&amp;P)</source>
        <translation>&amp;Print files as they open</translation>
    </message>
    <message>
        <source>クイックモード(&amp;Q)</source>
        <translation>&amp;Quick mode</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>ToolbarDialog</name>
    <message>
        <source>ツールバーの設定</source>
        <translation>Toolbar Settings</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>ファイル選択(&amp;O)</source>
        <translation>&amp;Open File</translation>
    </message>
    <message>
        <source>クリップボード(&amp;C)</source>
        <translation>&amp;Clipboard</translation>
    </message>
    <message>
        <source>クリップボード追加(&amp;A)</source>
        <translation>&amp;Append Clipboard</translation>
    </message>
    <message>
        <source>スタイル呼出(&amp;R)</source>
        <translation>Load Style (&amp;R)</translation>
    </message>
    <message>
        <source>スタイル保存(&amp;W)</source>
        <translation>Save Style (&amp;W)</translation>
    </message>
    <message>
        <source>スタイル</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>レイアウト(&amp;L)</source>
        <translation>&amp;Layout</translation>
    </message>
    <message>
        <source>フォント(&amp;F)</source>
        <translation>&amp;Font</translation>
    </message>
    <message>
        <source>ヘッダ･フッタ(&amp;H)</source>
        <translation>&amp;Header/Footer</translation>
    </message>
    <message>
        <source>フィルタ(&amp;T)</source>
        <translation>Fil&amp;ter</translation>
    </message>
    <message>
        <source>プリンタ設定(&amp;S)</source>
        <translation>Printer &amp;Setup</translation>
    </message>
    <message>
        <source>ズームイン/アウト(&amp;Z)</source>
        <translation>&amp;Zoom In/Out</translation>
    </message>
    <message>
        <source>ファイル編集(&amp;E)</source>
        <translation>&amp;Edit File</translation>
    </message>
    <message>
        <source>印刷実行(&amp;P)</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;1)</source>
        <translation>Help (&amp;1)</translation>
    </message>
    <message>
        <source>ページ移動(&amp;M)</source>
        <translation>Page &amp;Moves</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>lumeko::CommandLine</name>
    <message>
        <source>Usage: lumeko [OPTIONS] [FILE]...
Prints plain-text files with the page layout of a style: in its window after a
preview, or at once without a window (/q).

Options come in groups after &quot;-&quot; or &quot;/&quot; (/qp, -q); a minus after a letter switches
it off for this run (/p-):
  q     quick mode: print the files without the print dialog, then exit; needs no
        display (PDFs of the PDF printer go to the current folder)
  p     print each file as it is opened
  c     read the clipboard at start
  m     start minimised
  s     choose the style at start
  N     use style number N (/3)
  jN    show the page holding line N (/j120)
  --             end of options: every later argument is a file
  -h, --help     show this text (also /?)
  -V, --version  show the version

A FILE is read as UTF-8, Shift-JIS, EUC-JP or JIS (ISO-2022-JP), found by itself or
as the style says, or as single-byte text; &quot;-&quot; reads standard input.

Exit status: 0 done; 1 a file could not be opened or printed (or no window could
open); 2 a usage error.

Settings: in $LUMEKO_HOME when it is set, else in $XDG_CONFIG_HOME/Ondrilo/Lumeko
(~/.config/Ondrilo/Lumeko).
Language: the locale&apos;s (LC_ALL, LC_MESSAGES, LANG: Japanese for ja*, else English),
unless the start-up options or LUMEKO_LANGUAGE=ja|en choose one.
Example: lumeko /q report.txt   (prints report.txt)
</source>
        <translation>Usage: lumeko [OPTIONS] [FILE]...
Prints plain-text files with the page layout of a style: in its window after a
preview, or at once without a window (/q).

Options come in groups after &quot;-&quot; or &quot;/&quot; (/qp, -q); a minus after a letter switches
it off for this run (/p-):
  q     quick mode: print the files without the print dialog, then exit; needs no
        display (PDFs of the PDF printer go to the current folder)
  p     print each file as it is opened
  c     read the clipboard at start
  m     start minimised
  s     choose the style at start
  N     use style number N (/3)
  jN    show the page holding line N (/j120)
  --             end of options: every later argument is a file
  -h, --help     show this text (also /?)
  -V, --version  show the version

A FILE is read as UTF-8, Shift-JIS, EUC-JP or JIS (ISO-2022-JP), found by itself or
as the style says, or as single-byte text; &quot;-&quot; reads standard input.

Exit status: 0 done; 1 a file could not be opened or printed (or no window could
open); 2 a usage error.

Settings: in $LUMEKO_HOME when it is set, else in $XDG_CONFIG_HOME/Ondrilo/Lumeko
(~/.config/Ondrilo/Lumeko).
Language: the locale&apos;s (LC_ALL, LC_MESSAGES, LANG: Japanese for ja*, else English),
unless the start-up options or LUMEKO_LANGUAGE=ja|en choose one.
Example: lumeko /q report.txt   (prints report.txt)
</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>no file to print</source>
        <translation>no file to print</translation>
    </message>
    <message>
        <source>no display, and no file to print (lumeko /q FILE...)</source>
        <translation>no display, and no file to print (lumeko /q FILE...)</translation>
    </message>
</context>
<context>
    <name>lumeko::Commands</name>
    <message>
        <source>ﾌｧｲﾙ(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>ｽﾀｲﾙ(&amp;S)</source>
        <translation>&amp;Style</translation>
    </message>
    <message>
        <source>印刷(&amp;P)</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>キーワードで検索(&amp;K)...</source>
        <translation>Search by &amp;Keyword...</translation>
    </message>
    <message>
        <source>サポート(&amp;S)</source>
        <translation>&amp;Support</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;I)...</source>
        <translation>About Lumeko (&amp;I)...</translation>
    </message>
    <message>
        <source>レイアウト</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>フォント</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>フィルタ</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>プリンタ設定</source>
        <translation>Printer Setup</translation>
    </message>
    <message>
        <source>ファイル編集</source>
        <translation>Edit File</translation>
    </message>
    <message>
        <source>印刷実行</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>ズームイン</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>ファイル選択</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>クリップボード</source>
        <translation>Clipboard</translation>
    </message>
    <message>
        <source>クリップボード追加</source>
        <translation>Append Clipboard</translation>
    </message>
    <message>
        <source>スタイル呼出</source>
        <translation>Load Style</translation>
    </message>
    <message>
        <source>スタイル保存</source>
        <translation>Save Style</translation>
    </message>
    <message>
        <source>ヘッダ･フッタ</source>
        <translation>Header/Footer</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>－５ページ</source>
        <translation>Back 5 Pages</translation>
    </message>
    <message>
        <source>－１ページ</source>
        <translation>Previous Page</translation>
    </message>
    <message>
        <source>＋１ページ</source>
        <translation>Next Page</translation>
    </message>
    <message>
        <source>＋５ページ</source>
        <translation>Forward 5 Pages</translation>
    </message>
    <message>
        <source>ズームアウト</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>ツールバーの続き</source>
        <translation>More toolbar buttons</translation>
    </message>
    <message>
        <source>入りきらないボタンを表示します</source>
        <translation>Shows the buttons that do not fit</translation>
    </message>
    <message>
        <source>終了(&amp;Q)	Esc</source>
        <translation>&amp;Quit	Esc</translation>
    </message>
    <message>
        <source>クリップボード(&amp;C)	Ctrl+C</source>
        <translation>&amp;Clipboard	Ctrl+C</translation>
    </message>
    <message>
        <source>クリップボード追加(&amp;A)	Ctrl+A</source>
        <translation>&amp;Append Clipboard	Ctrl+A</translation>
    </message>
    <message>
        <source>ファイル編集(&amp;E)	Ctrl+E</source>
        <translation>&amp;Edit File	Ctrl+E</translation>
    </message>
    <message>
        <source>ファイル選択(&amp;O)...	Ctrl+O</source>
        <translation>&amp;Open...	Ctrl+O</translation>
    </message>
    <message>
        <source>プリンタ設定(&amp;S)...	Ctrl+S</source>
        <translation>Printer &amp;Setup...	Ctrl+S</translation>
    </message>
    <message>
        <source>スタイル呼出(&amp;R)...	Ctrl+R</source>
        <translation>&amp;Load Style...	Ctrl+R</translation>
    </message>
    <message>
        <source>スタイル保存(&amp;W)...	Ctrl+W</source>
        <translation>&amp;Save Style...	Ctrl+W</translation>
    </message>
    <message>
        <source>目次(&amp;C)	F1</source>
        <translation>&amp;Contents	F1</translation>
    </message>
    <message>
        <source>ツールバー(&amp;B)...	Ctrl+B</source>
        <translation>Tool&amp;bar...	Ctrl+B</translation>
    </message>
    <message>
        <source>フィルタ(&amp;T)...	Ctrl+T</source>
        <translation>Fil&amp;ter...	Ctrl+T</translation>
    </message>
    <message>
        <source>レイアウト(&amp;L)...	Ctrl+L</source>
        <translation>&amp;Layout...	Ctrl+L</translation>
    </message>
    <message>
        <source>ヘッダ・フッタ(&amp;H)...	Ctrl+H</source>
        <translation>&amp;Header and Footer...	Ctrl+H</translation>
    </message>
    <message>
        <source>フォント(&amp;F)...	Ctrl+F</source>
        <translation>&amp;Font...	Ctrl+F</translation>
    </message>
    <message>
        <source>印刷実行(&amp;P)...	Ctrl+P</source>
        <translation>&amp;Print...	Ctrl+P</translation>
    </message>
    <message>
        <source>その他のオプション(&amp;G)...	Ctrl+G</source>
        <translation>&amp;Other Options...	Ctrl+G</translation>
    </message>
    <message>
        <source>起動時のオプション(&amp;U)	Ctrl+U</source>
        <translation>Start&amp;up Options	Ctrl+U</translation>
    </message>
</context>
<context>
    <name>lumeko::Dialogs</name>
    <message>
        <source>フィルタ</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>ヘッダ設定</source>
        <translation>Header Settings</translation>
    </message>
    <message>
        <source>ヘッダ確認</source>
        <translation>Header Preview</translation>
    </message>
    <message>
        <source>フッタ設定</source>
        <translation>Footer Settings</translation>
    </message>
    <message>
        <source>フッタ確認</source>
        <translation>Footer Preview</translation>
    </message>
    <message>
        <source>ヘッダ・フッタ</source>
        <translation>Header and Footer</translation>
    </message>
    <message>
        <source>フォント</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>印刷レイアウト</source>
        <translation>Print Layout</translation>
    </message>
    <message>
        <source>そのまま</source>
        <translation>As it is</translation>
    </message>
    <message>
        <source>左右逆</source>
        <translation>Mirrored</translation>
    </message>
    <message>
        <source>上下逆</source>
        <translation>Upside down</translation>
    </message>
    <message>
        <source>しない</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>縦割り</source>
        <translation>Split across</translation>
    </message>
    <message>
        <source>横割り</source>
        <translation>Split down</translation>
    </message>
    <message>
        <source>ユーザー定義 (%1×%2 ミリ)</source>
        <translation>Custom (%1 × %2 mm)</translation>
    </message>
    <message>
        <source>その他 (%1)</source>
        <translation>Other (%1)</translation>
    </message>
    <message>
        <source>縦</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>横</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>テキストが用紙からはみ出します</source>
        <translation>The text runs off the paper</translation>
    </message>
    <message>
        <source>どの文字の大きさでも、この行数と文字数は用紙に収まりません。</source>
        <translation>These lines and characters do not fit on the paper at any character size.</translation>
    </message>
    <message>
        <source>プログラム</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>起動エディタの登録</source>
        <translation>Choose the Editor</translation>
    </message>
    <message>
        <source>すべてのﾌｧｲﾙ (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>スタイル数は %1 までです。</source>
        <translation>The number of styles is at most %1.</translation>
    </message>
    <message>
        <source>プリンタの設定</source>
        <translation>Printer Setup</translation>
    </message>
    <message>
        <source>表示言語(&amp;L)：</source>
        <translation>&amp;Language:</translation>
    </message>
    <message>
        <source>ロケールに従う</source>
        <translation>As the locale says</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>レター</source>
        <translation>Letter</translation>
    </message>
    <message>
        <source>リーガル</source>
        <translation>Legal</translation>
    </message>
</context>
<context>
    <name>lumeko::Engine</name>
    <message>
        <source>プリンタの解像度が不正です</source>
        <translation>The printer&apos;s resolution is not valid</translation>
    </message>
</context>
<context>
    <name>lumeko::Headless</name>
    <message>
        <source>printer %1</source>
        <translation>printer %1</translation>
    </message>
    <message>
        <source>no text lies on the paper</source>
        <translation>no text lies on the paper</translation>
    </message>
    <message>
        <source>[%1] を印刷できませんでした。
%2</source>
        <translation>[%1] could not be printed.
%2</translation>
    </message>
    <message>
        <source>[%1] には印刷する内容がありません。</source>
        <translation>[%1] has nothing to print.</translation>
    </message>
    <message>
        <source>右に %1 ミリ</source>
        <translation>%1 mm to the right</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>下に %1 ミリ</source>
        <translation>%1 mm at the bottom</translation>
    </message>
    <message>
        <source>レイアウトが用紙から%1はみ出しています。はみ出した部分は印刷されません。</source>
        <translation>The layout runs off the paper by %1. What runs off is not printed.</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>standard input</translation>
    </message>
    <message>
        <source>%1: not printed%2</source>
        <translation>%1: not printed%2</translation>
    </message>
    <message>
        <source>%1: printed to %2</source>
        <translation>%1: printed to %2</translation>
    </message>
    <message>
        <source>%1: could not be printed to %2%3</source>
        <translation>%1: could not be printed to %2%3</translation>
    </message>
</context>
<context>
    <name>lumeko::HelpViewer</name>
    <message>
        <source>Lumeko ヘルプ</source>
        <translation>Lumeko Help</translation>
    </message>
    <message>
        <source>目次(&amp;C)</source>
        <translation>&amp;Contents</translation>
    </message>
    <message>
        <source>キーワード(&amp;K)：</source>
        <translation>&amp;Keyword:</translation>
    </message>
    <message>
        <source>ヘルプの目次を表示します</source>
        <translation>Shows the help&apos;s contents</translation>
    </message>
    <message>
        <source>入力した文字で始まるキーワードに一覧を絞ります</source>
        <translation>Narrows the list to the keywords that begin with what you type</translation>
    </message>
    <message>
        <source>キーワード一覧</source>
        <translation>Keywords</translation>
    </message>
    <message>
        <source>選んだキーワードのページを表示します</source>
        <translation>Shows the page of the chosen keyword</translation>
    </message>
    <message>
        <source>ヘルプのページ</source>
        <translation>Help page</translation>
    </message>
</context>
<context>
    <name>lumeko::Job</name>
    <message>
        <source>ファイルがオープンできません</source>
        <translation>The file cannot be opened</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>そのまま印刷できない文字が%1個</source>
        <translation>%1 characters that cannot be printed as they are</translation>
    </message>
    <message>
        <source>文字コードとして正しくないバイトが%1個</source>
        <translation>%1 bytes that are not valid in the encoding</translation>
    </message>
    <message>
        <source>どのフォントにもない文字が%1種類</source>
        <translation>%1 kinds of characters that no font holds</translation>
    </message>
    <message>
        <source>（最初は%1行目）</source>
        <translation> (the first on line %1)</translation>
    </message>
    <message>
        <source>「%1」には%2あります%3。代わりの印で印刷します。</source>
        <translation>&quot;%1&quot; holds %2%3. They are printed as stand-in marks.</translation>
    </message>
    <message>
        <source>フォント「%1」は印刷に使えない形式です。別のフォントを選んでください。</source>
        <translation>The font &quot;%1&quot; is in a format that cannot be printed. Please choose another font.</translation>
    </message>
</context>
<context>
    <name>lumeko::Main</name>
    <message>
        <source>no configuration folder (set LUMEKO_HOME or HOME)</source>
        <translation>no configuration folder (set LUMEKO_HOME or HOME)</translation>
    </message>
    <message>
        <source>another Lumeko stayed open; nothing was printed</source>
        <translation>another Lumeko stayed open; nothing was printed</translation>
    </message>
    <message>
        <source>no display; to print without one: lumeko /q FILE...</source>
        <translation>no display; to print without one: lumeko /q FILE...</translation>
    </message>
</context>
<context>
    <name>lumeko::MainWindow</name>
    <message>
        <source>Page %1/%2</source>
        <translation>Page %1/%2</translation>
    </message>
    <message>
        <source>「%1」はこの版ではまだ使えません。</source>
        <translation>&quot;%1&quot; is not available in this version yet.</translation>
    </message>
    <message>
        <source>行へ移動</source>
        <translation>Go to Line</translation>
    </message>
    <message>
        <source>行番号(&amp;N) (1 ～ %1)：</source>
        <translation>Line &amp;number (1 to %1):</translation>
    </message>
    <message>
        <source>ステータスバー</source>
        <translation>Status bar</translation>
    </message>
    <message>
        <source>表示中のページと全ページ数</source>
        <translation>The page shown and the number of pages</translation>
    </message>
    <message>
        <source>プレビュー</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>lumeko::PdfNotice</name>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>PDF を開く</source>
        <translation>Open the PDF</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>PDF のフォルダを開く</source>
        <translation>Open the PDF&apos;s folder</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>PDF を保存しました: %1</source>
        <translation>PDF saved: %1</translation>
    </message>
</context>
<context>
    <name>lumeko::PrintJob</name>
    <message>
        <source>印刷 - %1</source>
        <translation>Print - %1</translation>
    </message>
    <message>
        <source>読込み中 - </source>
        <translation>Reading - </translation>
    </message>
    <message>
        <source>奇数ページ</source>
        <translation> odd pages</translation>
    </message>
    <message>
        <source>偶数ページ</source>
        <translation> even pages</translation>
    </message>
    <message>
        <source>印刷を中止します</source>
        <translation>Printing will be stopped</translation>
    </message>
    <message>
        <source>用紙を反転させてください</source>
        <translation>Please turn the paper over</translation>
    </message>
    <message>
        <source>

このまま印刷するか、用紙に合わせて文字の大きさを変えてから印刷するかを選んで下さい。</source>
        <translation>

Print as it is, or change the character size to fit the paper and then print?</translation>
    </message>
    <message>
        <source>このまま印刷</source>
        <translation>Print as It Is</translation>
    </message>
    <message>
        <source>用紙に合わせる</source>
        <translation>Fit to paper</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>PDF ファイルを書き込めませんでした。</source>
        <translation>The PDF file could not be written.</translation>
    </message>
    <message>
        <source>PDF の保存先</source>
        <translation>Save the PDF As</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>「%1」は既にあります。
置き換えますか？</source>
        <translation>&quot;%1&quot; already exists.
Replace it?</translation>
    </message>
    <message>
        <source>  Page %1 / %2  </source>
        <translation>  Page %1 / %2  </translation>
    </message>
    <message>
        <source>%1印刷中 - %2</source>
        <translation>Printing%1 - %2</translation>
    </message>
</context>
<context>
    <name>lumeko::Settings</name>
    <message>
        <source>%1 を読めません (%2)。
このファイルの設定は使わずに続けます。</source>
        <translation>%1 cannot be read (%2).
Lumeko goes on without the settings of this file.</translation>
    </message>
    <message>
        <source>設定データベース %1 は他のプログラムが使用中のため、保存された設定を読めませんでした。
LUMEKO.INI と既定の設定で続けます。</source>
        <translation>The settings database %1 is in use by another program, so the saved settings could not be read.
Lumeko goes on with LUMEKO.INI and the default settings.</translation>
    </message>
    <message>
        <source>設定データベース %1 を開けません (%2)。
LUMEKO.INI と既定の設定で続け、データベースには書き込みません。</source>
        <translation>The settings database %1 cannot be opened (%2).
Lumeko goes on with LUMEKO.INI and the default settings and does not write to the database.</translation>
    </message>
    <message>
        <source>設定データベース %1 が壊れていますが、移すことができません。
LUMEKO.INI と既定の設定で続けます。</source>
        <translation>The settings database %1 is damaged but cannot be moved aside.
Lumeko goes on with LUMEKO.INI and the default settings.</translation>
    </message>
    <message>
        <source>設定データベース %1 が壊れているため、%2 に移しました。
LUMEKO.INI と既定の設定で続けます。</source>
        <translation>The settings database %1 is damaged and was moved to %2.
Lumeko goes on with LUMEKO.INI and the default settings.</translation>
    </message>
    <message>
        <source>現在のスタイルに変更点があります。
保存しますか?</source>
        <translation>The current style has changes.
Save them?</translation>
    </message>
    <message>
        <source>このスタイルに上書きして保存しますか?</source>
        <translation>Save over this style?</translation>
    </message>
    <message>
        <source>関連付ﾌｧｲﾙ(</source>
        <translation>Associated files (</translation>
    </message>
    <message>
        <source>プリンタの設定が読み込めません。
Lumekoを再起動してプリンタ設定を行って下さい。</source>
        <translation>The printer settings cannot be read.
Please start Lumeko again and set up the printer.</translation>
    </message>
    <message>
        <source>スタイルを保存できませんでした。</source>
        <translation>The style could not be saved.</translation>
    </message>
    <message>
        <source>スタイルを保存しましたが、保存した値を読み戻せませんでした。
編集中のスタイルはそのまま残します。</source>
        <translation>The style was saved, but the saved values could not be read back.
The style being edited is kept as it is.</translation>
    </message>
    <message>
        <source>設定を保存できませんでした。</source>
        <translation>The settings could not be saved.</translation>
    </message>
</context>
<context>
    <name>lumeko::Shell</name>
    <message>
        <source>すべてのﾌｧｲﾙ(*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>ﾃｷｽﾄﾌｧｲﾙ(*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>ﾄﾞｷｭﾒﾝﾄﾌｧｲﾙ(*.doc)</source>
        <translation>Document files (*.doc)</translation>
    </message>
    <message>
        <source>C++ｿｰｽ(*.c *.cpp *.h)</source>
        <translation>C++ sources (*.c *.cpp *.h)</translation>
    </message>
    <message>
        <source>印刷ファイルの選択</source>
        <translation>Choose the File to Print</translation>
    </message>
    <message>
        <source>[%s] がオープンできません。</source>
        <translation>[%s] cannot be opened.</translation>
    </message>
    <message>
        <source>クリップボードの内容がファイルに書き込めません</source>
        <translation>The clipboard&apos;s text cannot be written to a file</translation>
    </message>
    <message>
        <source>ヘルプを実行できません</source>
        <translation>The help cannot be shown</translation>
    </message>
    <message>
        <source>ファイル名がありません。</source>
        <translation>No file name was given.</translation>
    </message>
    <message>
        <source>そのようなファイルはありません。</source>
        <translation>There is no such file.</translation>
    </message>
    <message>
        <source>読む権限がありません。</source>
        <translation>You have no permission to read it.</translation>
    </message>
    <message>
        <source>。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>フォルダです。ファイルを指定してください。</source>
        <translation>It is a folder. Please name a file.</translation>
    </message>
    <message>
        <source>起動エディタ名が設定されていません（「その他のオプション」で設定します）</source>
        <translation>No editor is set (set one in &quot;Other Options&quot;)</translation>
    </message>
    <message>
        <source>エディタ「%1」を起動できません</source>
        <translation>The editor &quot;%1&quot; cannot be started</translation>
    </message>
    <message>
        <source>[%1] はテキストではないようです（文字として読めないバイトを含みます）。
このまま印刷しますか?</source>
        <translation>[%1] does not look like text (it holds bytes that read as no characters).
Print it anyway?</translation>
    </message>
</context>
<context>
    <name>lumeko::Ui</name>
    <message>
        <source>Lumeko エラー</source>
        <translation>Lumeko Error</translation>
    </message>
    <message>
        <source>情報</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>質問</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
</context>
</TS>
