// Short dialogue in the scripts that no page the overlay shows holds, each
// in UTF-8 and in a code page that its translators save it in (the bytes made
// once by glibc's iconv from the UTF-8, so that the Windows build needs no
// converter): four SubRip cues, a few lines as a translator writes them.
#pragma once

// One dialogue in two encodings: decoding `bytes` from `page` should give `utf8`, character for
// character. The two are separate literals that nothing here keeps in step, so a changed word
// needs its bytes converted again. Cue numbers, timings, arrows and line breaks are ASCII in both,
// and the cues last 1.5 seconds each with half a second between them, from 1.0 to 8.5 seconds.
struct OtherScriptDialogue {
  // Not a key to the table: Japanese and Chinese each have two rows, in different pages and with
  // different text. The Chinese pair is written in simplified characters for gb18030 and in
  // traditional ones for big5. A lookup by script alone would stop at the first of the two; `page`
  // differs from row to row and tells them apart.
  const char* script;    // as the tools name it
  // The page to decode `bytes` with when the encoding is given rather than detected. It is also
  // the page to convert to when the text of a row changes, even in the Thai row, where the
  // detection answers with another name.
  const char* page;      // the page of `bytes`, as the tools name it
  // Equal to `page` except in the Thai row, so a test of the detection must compare with this
  // field and not with `page`. Thai letters have the same bytes in both Thai pages. Adding a curly
  // quote or an ellipsis to that row would bring in a byte between 0x80 and 0x9F, which only
  // windows-874 uses for punctuation, and the reason for the differing name would be gone.
  const char* detected;  // the page the detection names: Thai without the punctuation of
                         // windows-874 is TIS-620, read as iso-8859-11
  const char* utf8;
  // Ends at the first zero byte like any C string, which works because none of these encodings
  // puts a zero byte into such text. Where plain char is signed, the bytes from 0x80 up read as
  // negative numbers, so cast them to unsigned char before comparing them with a value such as
  // 0xE3.
  const char* bytes;
};

// A hex escape takes in every hex digit that follows it. In shift_jis and big5 the second byte of
// a character can be an ASCII letter, so the literal is closed and reopened there: "\x81" "A" is
// the two bytes 0x81 0x41, while "\x81A" would be a single escape too large for a char. Joining
// such pieces breaks the text; the splits themselves add no bytes. The `utf8` literals hold their
// letters unescaped, so this file must stay UTF-8 and be compiled as UTF-8. Being const, the table
// is private to each source file that includes it.
const OtherScriptDialogue kOtherScriptDialogue[] = {
    {"Arabic", "windows-1256", "windows-1256",
     "1\n00:00:01,000 --> 00:00:02,500\nمرحبا يا صديقي، كيف حالك اليوم؟\n\n2\n00:00:03,000 --> 00:00:04,500\nأنا بخير، "
     "شكرا. هل رأيت كلبي؟\n\n3\n00:00:05,000 --> 00:00:06,500\nلا، لكن الجار وجد حيوانا صغيرا في "
     "الحديقة.\n\n4\n00:00:07,000 --> 00:00:08,500\nسأذهب إليه الآن وأسأله عن الكلب.\n\n",
     "1\n00:00:01,000 --> 00:00:02,500\n\xE3\xD1\xCD\xC8\xC7 \xED\xC7 \xD5\xCF\xED\xDE\xED\xA1 \xDF\xED\xDD "
     "\xCD\xC7\xE1\xDF \xC7\xE1\xED\xE6\xE3\xBF\n\n2\n00:00:03,000 --> 00:00:04,500\n\xC3\xE4\xC7 \xC8\xCE\xED\xD1\xA1 "
     "\xD4\xDF\xD1\xC7. \xE5\xE1 \xD1\xC3\xED\xCA \xDF\xE1\xC8\xED\xBF\n\n3\n00:00:05,000 --> "
     "00:00:06,500\n\xE1\xC7\xA1 \xE1\xDF\xE4 \xC7\xE1\xCC\xC7\xD1 \xE6\xCC\xCF \xCD\xED\xE6\xC7\xE4\xC7 "
     "\xD5\xDB\xED\xD1\xC7 \xDD\xED \xC7\xE1\xCD\xCF\xED\xDE\xC9.\n\n4\n00:00:07,000 --> "
     "00:00:08,500\n\xD3\xC3\xD0\xE5\xC8 \xC5\xE1\xED\xE5 \xC7\xE1\xC2\xE4 \xE6\xC3\xD3\xC3\xE1\xE5 \xDA\xE4 "
     "\xC7\xE1\xDF\xE1\xC8.\n\n"},
    {"Hebrew", "windows-1255", "windows-1255",
     "1\n00:00:01,000 --> 00:00:02,500\nשלום, חבר שלי. מה שלומך היום?\n\n2\n00:00:03,000 --> 00:00:04,500\nאני בסדר, "
     "תודה. ראית את הכלב שלי?\n\n3\n00:00:05,000 --> 00:00:06,500\nלא, אבל השכן מצא חיה קטנה בגינה.\n\n4\n00:00:07,000 "
     "--> 00:00:08,500\nאני הולך אליו עכשיו לשאול אותו.\n\n",
     "1\n00:00:01,000 --> 00:00:02,500\n\xF9\xEC\xE5\xED, \xE7\xE1\xF8 \xF9\xEC\xE9. \xEE\xE4 \xF9\xEC\xE5\xEE\xEA "
     "\xE4\xE9\xE5\xED\x3F\n\n2\n00:00:03,000 --> 00:00:04,500\n\xE0\xF0\xE9 \xE1\xF1\xE3\xF8, \xFA\xE5\xE3\xE4. "
     "\xF8\xE0\xE9\xFA \xE0\xFA \xE4\xEB\xEC\xE1 \xF9\xEC\xE9\x3F\n\n3\n00:00:05,000 --> 00:00:06,500\n\xEC\xE0, "
     "\xE0\xE1\xEC \xE4\xF9\xEB\xEF \xEE\xF6\xE0 \xE7\xE9\xE4 \xF7\xE8\xF0\xE4 "
     "\xE1\xE2\xE9\xF0\xE4.\n\n4\n00:00:07,000 --> 00:00:08,500\n\xE0\xF0\xE9 \xE4\xE5\xEC\xEA \xE0\xEC\xE9\xE5 "
     "\xF2\xEB\xF9\xE9\xE5 \xEC\xF9\xE0\xE5\xEC \xE0\xE5\xFA\xE5.\n\n"},
    {"Thai", "windows-874", "iso-8859-11",
     "1\n00:00:01,000 --> 00:00:02,500\nสวัสดีเพื่อน วันนี้เป็นอย่างไรบ้าง\n\n2\n00:00:03,000 --> 00:00:04,500\nฉันสบายดี ขอบคุณ "
     "เห็นสุนัขของฉันไหม\n\n3\n00:00:05,000 --> 00:00:06,500\nไม่เห็น แต่เพื่อนบ้านเจอสัตว์ตัวเล็กในสวน\n\n4\n00:00:07,000 --> "
     "00:00:08,500\nฉันจะไปถามเขาเดี๋ยวนี้เลย\n\n",
     "1\n00:00:01,000 --> 00:00:02,500\n\xCA\xC7\xD1\xCA\xB4\xD5\xE0\xBE\xD7\xE8\xCD\xB9 "
     "\xC7\xD1\xB9\xB9\xD5\xE9\xE0\xBB\xE7\xB9\xCD\xC2\xE8\xD2\xA7\xE4\xC3\xBA\xE9\xD2\xA7\n\n2\n00:00:03,000 --> "
     "00:00:04,500\n\xA9\xD1\xB9\xCA\xBA\xD2\xC2\xB4\xD5 \xA2\xCD\xBA\xA4\xD8\xB3 "
     "\xE0\xCB\xE7\xB9\xCA\xD8\xB9\xD1\xA2\xA2\xCD\xA7\xA9\xD1\xB9\xE4\xCB\xC1\n\n3\n00:00:05,000 --> "
     "00:00:06,500\n\xE4\xC1\xE8\xE0\xCB\xE7\xB9 "
     "\xE1\xB5\xE8\xE0\xBE\xD7\xE8\xCD\xB9\xBA\xE9\xD2\xB9\xE0\xA8\xCD\xCA\xD1\xB5\xC7\xEC\xB5\xD1\xC7\xE0\xC5\xE7\xA1"
     "\xE3\xB9\xCA\xC7\xB9\n\n4\n00:00:07,000 --> "
     "00:00:08,"
     "500\n\xA9\xD1\xB9\xA8\xD0\xE4\xBB\xB6\xD2\xC1\xE0\xA2\xD2\xE0\xB4\xD5\xEB\xC2\xC7\xB9\xD5\xE9\xE0\xC5\xC2\n\n"},
    {"Japanese", "shift_jis", "shift_jis",
     "1\n00:00:01,000 --> 00:00:02,500\nこんにちは、元気ですか？\n\n2\n00:00:03,000 --> "
     "00:00:04,500\n元気です、ありがとう。私の犬を見ましたか？\n\n3\n00:00:05,000 --> "
     "00:00:06,500\nいいえ、でも隣の人が庭で小さな動物を見つけました。\n\n4\n00:00:07,000 --> "
     "00:00:08,500\n今すぐ聞きに行きます。\n\n",
     "1\n00:00:01,000 --> 00:00:02,500\n\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81"
     "A\x8C\xB3\x8B"
     "C\x82\xC5\x82\xB7\x82\xA9\x81H\n\n2\n00:00:03,000 --> 00:00:04,500\n\x8C\xB3\x8B"
     "C\x82\xC5\x82\xB7\x81"
     "A\x82\xA0\x82\xE8\x82\xAA\x82\xC6\x82\xA4\x81"
     "B\x8E\x84\x82\xCC\x8C\xA2\x82\xF0\x8C\xA9\x82\xDC\x82\xB5\x82\xBD\x82\xA9\x81H\n\n3\n00:00:05,000 --> "
     "00:00:06,500\n\x82\xA2\x82\xA2\x82\xA6\x81"
     "A\x82\xC5\x82\xE0\x97\xD7\x82\xCC\x90l\x82\xAA\x92\xEB\x82\xC5\x8F\xAC\x82\xB3\x82\xC8\x93\xAE\x95\xA8\x82\xF0"
     "\x8C\xA9\x82\xC2\x82\xAF\x82\xDC\x82\xB5\x82\xBD\x81"
     "B\n\n4\n00:00:07,000 --> "
     "00:00:08,500\n\x8D\xA1\x82\xB7\x82\xAE\x95\xB7\x82\xAB\x82\xC9\x8Ds\x82\xAB\x82\xDC\x82\xB7\x81"
     "B\n\n"},
    {"Chinese", "gb18030", "gb18030",
     "1\n00:00:01,000 --> 00:00:02,500\n你好，朋友，今天怎么样？\n\n2\n00:00:03,000 --> "
     "00:00:04,500\n我很好，谢谢。你看见我的狗了吗？\n\n3\n00:00:05,000 --> "
     "00:00:06,500\n没有，但是邻居在花园里找到了一只小动物。\n\n4\n00:00:07,000 --> 00:00:08,500\n我现在就去问他。\n\n",
     "1\n00:00:01,000 --> "
     "00:00:02,"
     "500\n\xC4\xE3\xBA\xC3\xA3\xAC\xC5\xF3\xD3\xD1\xA3\xAC\xBD\xF1\xCC\xEC\xD4\xF5\xC3\xB4\xD1\xF9\xA3\xBF\n\n2\n00:"
     "00:03,000 --> "
     "00:00:04,"
     "500\n\xCE\xD2\xBA\xDC\xBA\xC3\xA3\xAC\xD0\xBB\xD0\xBB\xA1\xA3\xC4\xE3\xBF\xB4\xBC\xFB\xCE\xD2\xB5\xC4\xB9\xB7\xC1"
     "\xCB\xC2\xF0\xA3\xBF\n\n3\n00:00:05,000 --> "
     "00:00:06,"
     "500\n\xC3\xBB\xD3\xD0\xA3\xAC\xB5\xAB\xCA\xC7\xC1\xDA\xBE\xD3\xD4\xDA\xBB\xA8\xD4\xB0\xC0\xEF\xD5\xD2\xB5\xBD\xC1"
     "\xCB\xD2\xBB\xD6\xBB\xD0\xA1\xB6\xAF\xCE\xEF\xA1\xA3\n\n4\n00:00:07,000 --> "
     "00:00:08,500\n\xCE\xD2\xCF\xD6\xD4\xDA\xBE\xCD\xC8\xA5\xCE\xCA\xCB\xFB\xA1\xA3\n\n"},
    {"Chinese", "big5", "big5",
     "1\n00:00:01,000 --> 00:00:02,500\n你好，朋友，今天怎麼樣？\n\n2\n00:00:03,000 --> "
     "00:00:04,500\n我很好，謝謝。你看見我的狗了嗎？\n\n3\n00:00:05,000 --> "
     "00:00:06,500\n沒有，但是鄰居在花園裡找到了一隻小動物。\n\n4\n00:00:07,000 --> 00:00:08,500\n我現在就去問他。\n\n",
     "1\n00:00:01,000 --> 00:00:02,500\n\xA7"
     "A\xA6n\xA1"
     "A\xAA"
     "B\xA4\xCD\xA1"
     "A\xA4\xB5\xA4\xD1\xAB\xE7\xBB\xF2\xBC\xCB\xA1H\n\n2\n00:00:03,000 --> 00:00:04,500\n\xA7\xDA\xAB\xDC\xA6n\xA1"
     "A\xC1\xC2\xC1\xC2\xA1"
     "C\xA7"
     "A\xAC\xDD\xA8\xA3\xA7\xDA\xAA\xBA\xAA\xAF\xA4"
     "F\xB6\xDC\xA1H\n\n3\n00:00:05,000 --> 00:00:06,500\n\xA8S\xA6\xB3\xA1"
     "A\xA6\xFD\xACO\xBE"
     "F\xA9~\xA6"
     "b\xAA\xE1\xB6\xE9\xB8\xCC\xA7\xE4\xA8\xEC\xA4"
     "F\xA4@\xB0\xA6\xA4p\xB0\xCA\xAA\xAB\xA1"
     "C\n\n4\n00:00:07,000 --> 00:00:08,500\n\xA7\xDA\xB2{\xA6"
     "b\xB4N\xA5h\xB0\xDD\xA5L\xA1"
     "C\n\n"},
    {"Korean", "euc-kr", "euc-kr",
     "1\n00:00:01,000 --> 00:00:02,500\n안녕하세요, 친구. 오늘 어떻게 지내요?\n\n2\n00:00:03,000 --> 00:00:04,500\n잘 "
     "지내요, 고마워요. 제 개를 봤어요?\n\n3\n00:00:05,000 --> 00:00:06,500\n아니요, 하지만 이웃이 정원에서 작은 "
     "동물을 찾았어요.\n\n4\n00:00:07,000 --> 00:00:08,500\n지금 바로 물어보러 갈게요.\n\n",
     "1\n00:00:01,000 --> 00:00:02,500\n\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4, \xC4\xA3\xB1\xB8. \xBF\xC0\xB4\xC3 "
     "\xBE\xEE\xB6\xBB\xB0\xD4 \xC1\xF6\xB3\xBB\xBF\xE4\x3F\n\n2\n00:00:03,000 --> 00:00:04,500\n\xC0\xDF "
     "\xC1\xF6\xB3\xBB\xBF\xE4, \xB0\xED\xB8\xB6\xBF\xF6\xBF\xE4. \xC1\xA6 \xB0\xB3\xB8\xA6 "
     "\xBA\xC3\xBE\xEE\xBF\xE4\x3F\n\n3\n00:00:05,000 --> 00:00:06,500\n\xBE\xC6\xB4\xCF\xBF\xE4, "
     "\xC7\xCF\xC1\xF6\xB8\xB8 \xC0\xCC\xBF\xF4\xC0\xCC \xC1\xA4\xBF\xF8\xBF\xA1\xBC\xAD \xC0\xDB\xC0\xBA "
     "\xB5\xBF\xB9\xB0\xC0\xBB \xC3\xA3\xBE\xD2\xBE\xEE\xBF\xE4.\n\n4\n00:00:07,000 --> 00:00:08,500\n\xC1\xF6\xB1\xDD "
     "\xB9\xD9\xB7\xCE \xB9\xB0\xBE\xEE\xBA\xB8\xB7\xAF \xB0\xA5\xB0\xD4\xBF\xE4.\n\n"},
    // 7-bit: ASCII whose escape sequences switch to JIS X 0208 and back.
    {"Japanese", "iso-2022-jp", "iso-2022-jp",
     "1\n00:00:01,000 --> 00:00:02,500\n駅はどこですか？\n\n2\n00:00:03,000 --> "
     "00:00:04,500\nまっすぐ行って、二つ目の角を右です。\n\n3\n00:00:05,000 --> "
     "00:00:06,500\nありがとう。電車は何時に来ますか？\n\n4\n00:00:07,000 --> "
     "00:00:08,500\n十分後です。急いでください。\n\n",
     "1\n00:00:01,000 --> 00:00:02,500\n\x1B$B1X$O$I$3$G$9$+!)\x1B(B\n\n2\n00:00:03,000 --> "
     "00:00:04,500\n\x1B$B$^$C$9$09T$C$F!\"Fs$DL\\$N3Q$r1&$G$9!#\x1B(B\n\n3\n00:00:05,000 --> "
     "00:00:06,500\n\x1B$B$\"$j$,$H$&!#EE<V$O2?;~$KMh$^$9$+!)\x1B(B\n\n4\n00:00:07,000 --> "
     "00:00:08,500\n\x1B$B==J,8e$G$9!#5^$$$G$/$@$5$$!#\x1B(B\n\n"},
};
