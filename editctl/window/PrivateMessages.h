// The message numbers of the edit control: its private messages (WM_USER + n) and the
// notification codes it sends its host. The numbers are an external interface: hosts,
// dialogs and other programs send them by value, so none may change.
//
// The table of every message the window procedure knows (MessageTable) lives in
// MessageTable.h; this header holds only the numbers, so that hosts can include it alone.
#pragma once

#include <functional>

#include "editctl/model/LineBlock.h"  // QLN_ALIGNCHANGE, QLN_FONTSIZECHANGE
#include "platform/win/Messages.h"

namespace xml {
class Document;
class Node;
}

// The class library's idle message that the control answers with 0.
inline constexpr UINT QLM_IDLE1031 = WM_USER + 7;  // 1031

// Private messages, in number order.
inline constexpr UINT QLM_CANPASTE = WM_USER + 50;  // 1074
inline constexpr UINT QLM_REDO = WM_USER + 84;  // 1108
inline constexpr UINT QLM_CANREDO = WM_USER + 85;  // 1109
inline constexpr UINT QLM_NEWDOCUMENT = WM_USER + 300;  // 1324
inline constexpr UINT QLM_LOADDOCUMENT = WM_USER + 301;  // 1325
// Added to QLM_LOADDOCUMENT's body index: the control frees each paragraph's content from
// the caller's DOM once it has read it (the caller keeps the markup it needs).
inline constexpr WPARAM QLLOAD_FREECONTENT = 0x40000000;
// Added with QLLOAD_FREECONTENT: lParam points to a QLLOADWATCHED instead of the node, and
// its beforeRead hears of each child of the body before the control changes or frees it,
// so the caller can write the markup it keeps as the reading goes rather than before.
inline constexpr WPARAM QLLOAD_WATCHREAD = 0x20000000;
struct QLLOADWATCHED {
  const xml::Node* node = nullptr;
  std::function<void(const xml::Node&)> beforeRead;
};
inline constexpr UINT QLM_SAVEDOCUMENT = WM_USER + 302;  // 1326
inline constexpr UINT QLM_INSERTMARKUP = WM_USER + 303;  // 1327
inline constexpr UINT QLM_GETSELECTIONMARKUP = WM_USER + 304;  // 1328
inline constexpr UINT QLM_GETLINEMARKUP = WM_USER + 307;  // 1331
inline constexpr UINT QLM_SETLINEITEMDATA = WM_USER + 308;  // 1332
inline constexpr UINT QLM_GETLINEITEMDATA = WM_USER + 309;  // 1333
inline constexpr UINT QLM_SETFONT = WM_USER + 310;  // 1334
inline constexpr UINT QLM_GETFONT = WM_USER + 311;  // 1335
inline constexpr UINT QLM_SETCOLORINFO = WM_USER + 312;  // 1336
inline constexpr UINT QLM_GETCOLORINFO = WM_USER + 313;  // 1337
inline constexpr UINT QLM_GETCARETINFO = WM_USER + 314;  // 1338
inline constexpr UINT QLM_GETCARETLEVEL = WM_USER + 315;  // 1339
inline constexpr UINT QLM_GETCARETLINEMARKUP = WM_USER + 316;  // 1340
inline constexpr UINT QLM_GETCARETLINEMARKUPEX = WM_USER + 317;  // 1341
inline constexpr UINT QLM_SETCARETINFO = WM_USER + 318;  // 1342
inline constexpr UINT QLM_MOVECARET = WM_USER + 319;  // 1343
inline constexpr UINT QLM_ISVALIDPARAM = WM_USER + 320;  // 1344
inline constexpr UINT QLM_GETCARETFORMAT = WM_USER + 321;  // 1345
inline constexpr UINT QLM_SETINPUTMODE = WM_USER + 322;  // 1346
inline constexpr UINT QLM_GETINPUTMODE = WM_USER + 323;  // 1347
inline constexpr UINT QLM_SETITALIC = WM_USER + 324;  // 1348
inline constexpr UINT QLM_GETITALIC = WM_USER + 325;  // 1349
inline constexpr UINT QLM_SETBOLD = WM_USER + 326;  // 1350
inline constexpr UINT QLM_GETBOLD = WM_USER + 327;  // 1351
inline constexpr UINT QLM_SETCTRLUPDOWNSUPER = WM_USER + 328;  // 1352
inline constexpr UINT QLM_GETCTRLUPDOWNSUPER = WM_USER + 329;  // 1353
inline constexpr UINT QLM_SETUNDERLINE = WM_USER + 330;  // 1354
inline constexpr UINT QLM_GETUNDERLINE = WM_USER + 331;  // 1355
inline constexpr UINT QLM_SETSTRIKEOUT = WM_USER + 332;  // 1356
inline constexpr UINT QLM_GETSTRIKEOUT = WM_USER + 333;  // 1357
inline constexpr UINT QLM_GETSELECTIONRECT = WM_USER + 334;  // 1358
inline constexpr UINT QLM_HTMLSPAN = WM_USER + 335;  // 1359
inline constexpr UINT QLM_ISINHTMLSPAN = WM_USER + 336;  // 1360
inline constexpr UINT QLM_PRINT = WM_USER + 340;  // 1364
inline constexpr UINT QLM_PAGESETUP = WM_USER + 341;  // 1365
inline constexpr UINT QLM_PAGEJUMP = WM_USER + 342;  // 1366
inline constexpr UINT QLM_PRINTEX = WM_USER + 343;  // 1367
// What QLM_PRINTEX's lParam points to.
struct QLPRINTPARAM {
  HWND owner;
  const char* documentName;  // UTF-8; null or empty: the page title, else "Sayvane"
  BOOL print;
};
inline constexpr UINT QLM_SETALIGN = WM_USER + 350;  // 1374
inline constexpr UINT QLM_GETALIGN = WM_USER + 351;  // 1375
inline constexpr UINT QLM_SETFONTSIZE = WM_USER + 352;  // 1376
inline constexpr UINT QLM_GETFONTSIZE = WM_USER + 353;  // 1377
inline constexpr UINT QLM_SETBOXSTYLE = WM_USER + 356;  // 1380
inline constexpr UINT QLM_GETBOXSTYLE = WM_USER + 357;  // 1381
inline constexpr UINT QLM_GETSPACEMODE = WM_USER + 360;  // 1384
inline constexpr UINT QLM_SETSPACEMODE = WM_USER + 361;  // 1385
inline constexpr UINT QLM_GETENTITYMODE = WM_USER + 362;  // 1386
inline constexpr UINT QLM_SETENTITYMODE = WM_USER + 363;  // 1387
inline constexpr UINT QLM_INSERTPICTURE = WM_USER + 370;  // 1394
inline constexpr UINT QLM_INSERTTABLE = WM_USER + 371;  // 1395
inline constexpr UINT QLM_ISINTABLE = WM_USER + 372;  // 1396
inline constexpr UINT QLM_INSERTTABLEROW = WM_USER + 373;  // 1397
inline constexpr UINT QLM_DELETETABLEROW = WM_USER + 374;  // 1398
inline constexpr UINT QLM_INSERTTABLECOLUMN = WM_USER + 375;  // 1399
inline constexpr UINT QLM_DELETETABLECOLUMN = WM_USER + 376;  // 1400
inline constexpr UINT QLM_INSERTPAGEBREAK = WM_USER + 379;  // 1403
inline constexpr UINT QLM_FINDREPLACE = WM_USER + 380;  // 1404
inline constexpr UINT QLM_GETPAGESPACING = WM_USER + 390;  // 1414
inline constexpr UINT QLM_SETPAGESPACING = WM_USER + 391;  // 1415
inline constexpr UINT QLM_SETLINESTYLE = WM_USER + 400;  // 1424
inline constexpr UINT QLM_GETLINESTYLE = WM_USER + 401;  // 1425
inline constexpr UINT QLM_SETSECTIONSTART = WM_USER + 402;  // 1426
inline constexpr UINT QLM_GETTITLELINE = WM_USER + 403;  // 1427
inline constexpr UINT QLM_SETMOUSETIMER = WM_USER + 410;  // 1434
inline constexpr UINT QLM_GETMOUSETIMER = WM_USER + 411;  // 1435
inline constexpr UINT QLM_SHOWALLSTEPS = WM_USER + 412;  // 1436
inline constexpr UINT QLM_COPYASPICTURE = WM_USER + 420;  // 1444
inline constexpr UINT QLM_SETNOTIFYWINDOW = WM_USER + 500;  // 1524
inline constexpr UINT QLM_GETNOTIFYWINDOW = WM_USER + 501;  // 1525
inline constexpr UINT QLM_SETPAGEFRAME = WM_USER + 503;  // 1527
inline constexpr UINT QLM_FINDDIALOG = WM_USER + 508;  // 1532
inline constexpr UINT QLM_REPLACEDIALOG = WM_USER + 509;  // 1533
inline constexpr UINT QLM_SETLINESTYLELABELS = WM_USER + 510;  // 1534
inline constexpr UINT QLM_GETCARETENTITY = WM_USER + 511;  // 1535
inline constexpr UINT QLM_SETHIGHLIGHTLEVEL = WM_USER + 512;  // 1536
inline constexpr UINT QLM_GETLINESTYLELABELS = WM_USER + 513;  // 1537
inline constexpr UINT QLM_GETRANGEDOCUMENT = WM_USER + 520;  // 1544
inline constexpr UINT QLM_SETSPEECHECHO = WM_USER + 530;  // 1554
inline constexpr UINT QLM_GETSPEECHECHO = WM_USER + 531;  // 1555
inline constexpr UINT QLM_SETHIGHLIGHTMODE = WM_USER + 600;  // 1624
inline constexpr UINT QLM_GETHIGHLIGHTMODE = WM_USER + 601;  // 1625
inline constexpr UINT QLM_CLEARMARKS = WM_USER + 602;  // 1626
inline constexpr UINT QLM_GETMARKS = WM_USER + 604;  // 1628
inline constexpr UINT QLM_SPEAKSELECTION = WM_USER + 608;  // 1632
inline constexpr UINT QLM_SPEAKDOCUMENT = WM_USER + 609;  // 1633
inline constexpr UINT QLM_MOVETODOCSTART = WM_USER + 610;  // 1634
inline constexpr UINT QLM_MOVETODOCEND = WM_USER + 611;  // 1635
inline constexpr UINT QLM_RUBY = WM_USER + 614;  // 1638
inline constexpr UINT QLM_YOMI = WM_USER + 615;  // 1639
inline constexpr UINT QLM_SETLAYOUTOPTION1 = WM_USER + 616;  // 1640
inline constexpr UINT QLM_GETLAYOUTOPTION1 = WM_USER + 617;  // 1641
inline constexpr UINT QLM_SETLAYOUTOPTION2 = WM_USER + 618;  // 1642
inline constexpr UINT QLM_GETLAYOUTOPTION2 = WM_USER + 619;  // 1643
inline constexpr UINT QLM_GETCARETNODETEXT = WM_USER + 620;  // 1644
inline constexpr UINT QLM_GETCARETYOMI = WM_USER + 621;  // 1645
inline constexpr UINT QLM_GETPICTURESIZE = WM_USER + 622;  // 1646
inline constexpr UINT QLM_GETPICTURETITLE = WM_USER + 623;  // 1647
inline constexpr UINT QLM_GETPICTUREALT = WM_USER + 624;  // 1648
inline constexpr UINT QLM_REMOVEFORMATS = WM_USER + 625;  // 1649
inline constexpr UINT QLM_SETLINEATTRIBUTE = WM_USER + 630;  // 1654
inline constexpr UINT QLM_GETLINEATTRIBUTE = WM_USER + 631;  // 1655
inline constexpr UINT QLM_SETLINEATTRIBUTEAT = WM_USER + 632;  // 1656
inline constexpr UINT QLM_GETZOOM = WM_USER + 700;  // 1724
inline constexpr UINT QLM_SETZOOM = WM_USER + 701;  // 1725
inline constexpr UINT QLM_SETLINEREADMODE = WM_USER + 720;  // 1744
inline constexpr UINT QLM_GETLINEREADMODE = WM_USER + 721;  // 1745
inline constexpr UINT QLM_SETSCRIPTSTYLE = WM_USER + 722;  // 1746
inline constexpr UINT QLM_GETSCRIPTSTYLE = WM_USER + 723;  // 1747
inline constexpr UINT QLM_INSERTHIGHLIGHTSPLIT = WM_USER + 730;  // 1754
inline constexpr UINT QLM_INSERTHIGHLIGHTSPLITEX = WM_USER + 731;  // 1755
inline constexpr UINT QLM_INSERTHIGHLIGHTCOMBINE = WM_USER + 732;  // 1756
inline constexpr UINT QLM_SETOPTIONFLAG = WM_USER + 733;  // 1757
inline constexpr UINT QLM_GETOPTIONFLAG = WM_USER + 734;  // 1758
inline constexpr UINT QLM_SETCHEMICALMODE = WM_USER + 740;  // 1764
inline constexpr UINT QLM_GETCHEMICALMODE = WM_USER + 741;  // 1765
inline constexpr UINT QLM_EXECCOMMAND = WM_USER + 750;  // 1774
inline constexpr UINT QLM_MODIFYSTYLE = WM_USER + 760;  // 1784
inline constexpr UINT QLM_SELECTWORD = WM_USER + 770;  // 1794
inline constexpr UINT QLM_TOGGLEGROUPBOX = WM_USER + 780;  // 1804
inline constexpr UINT QLM_ISINGROUP = WM_USER + 781;  // 1805
inline constexpr UINT QLM_EDITGROUPSTYLE = WM_USER + 782;  // 1806
inline constexpr UINT QLM_TOGGLELIST = WM_USER + 790;  // 1814
inline constexpr UINT QLM_ISLINEINLIST = WM_USER + 791;  // 1815
inline constexpr UINT QLM_COMBINEPHRASE = WM_USER + 795;  // 1819
inline constexpr UINT QLM_ISINPHRASE = WM_USER + 796;  // 1820
inline constexpr UINT QLM_SPEAKCARETCHAR = WM_USER + 810;  // 1834
inline constexpr UINT QLM_GETREADSTRING = WM_USER + 820;  // 1844
inline constexpr UINT QLM_PHRASELIST = WM_USER + 840;  // 1864
inline constexpr UINT QLM_REGISTERPHRASE = WM_USER + 841;  // 1865
inline constexpr UINT QLM_OMLXUPDATE = WM_USER + 850;  // 1874
inline constexpr UINT QLM_LINK = WM_USER + 851;  // 1875
inline constexpr UINT QLM_ISINSPAN = WM_USER + 852;  // 1876
inline constexpr UINT QLM_REMOVEANCHOR = WM_USER + 853;  // 1877
inline constexpr UINT QLM_GOTOANCHOR = WM_USER + 854;  // 1878
inline constexpr UINT QLM_SETSPACING = WM_USER + 871;  // 1895
inline constexpr UINT QLM_GETSPACING = WM_USER + 872;  // 1896
inline constexpr UINT QLM_SETREADONMOVE = WM_USER + 3106;  // 4130
inline constexpr UINT QLM_GETREADONMOVE = WM_USER + 3107;  // 4131
inline constexpr UINT QLM_SETSELECTONJUMP = WM_USER + 3108;  // 4132
inline constexpr UINT QLM_GETSELECTONJUMP = WM_USER + 3109;  // 4133
inline constexpr UINT QLM_SETUSERFLAG = WM_USER + 3110;  // 4134
inline constexpr UINT QLM_GETUSERFLAG = WM_USER + 3111;  // 4135
// The wide forms of EM_GETSEL / EM_SETSEL (lParam a QLSELRANGE*, ControlQueries.h).
inline constexpr UINT QLM_GETSELRANGE = WM_USER + 3112;  // 4136
inline constexpr UINT QLM_SETSELRANGE = WM_USER + 3113;  // 4137
// The recovery copy written after "save and quit": wParam the buffer size in bytes,
// lParam a char* buffer; the UTF-8 path's length, 0 when no copy was written or the path
// does not fit. Answered also while the internal-failure box is up.
inline constexpr UINT QLM_GETRECOVERYPATH = WM_USER + 3114;  // 4138
// Places the next block of the lines a pass left waiting below the view (the control's
// own timer does the same while any wait).
inline constexpr UINT QLM_PLACEWAITINGLINES = WM_USER + 3115;  // 4139
// Writes a recovery copy of the document as it stands now (the host met a failure of its
// own and keeps the document open): wParam and lParam and the answer as for
// QLM_GETRECOVERYPATH, which answers the same path afterwards.
inline constexpr UINT QLM_WRITERECOVERYCOPY = WM_USER + 3116;  // 4140
// A run of the document's lines as a new document, as QLM_GETRANGEDOCUMENT writes the
// whole document: wParam the index of the first line, lParam a QLLINESDOCUMENT*. TRUE
// with the document set; FALSE for a first line past the last or a failed write. What a
// reading of the whole document a part at a time asks for.
inline constexpr UINT QLM_GETLINESDOCUMENT = WM_USER + 3117;  // 4141
// Follows the link the caret stands on or in (as Enter on its text does); BOOL.
inline constexpr UINT QLM_FOLLOWLINK = WM_USER + 3118;  // 4142
// Back to where the last followed link was left from; BOOL.
inline constexpr UINT QLM_LINKBACK = WM_USER + 3119;  // 4143
// wParam a range kind of QLM_GETRANGEDOCUMENT that the host reads aloud: it becomes the
// first marked range, shown while the reading highlight is on; BOOL.
inline constexpr UINT QLM_MARKREADRANGE = WM_USER + 3120;  // 4144
inline constexpr UINT QLM_GETINSTANCE = WM_USER + 9999;  // 11023

// Sent by the control to its parent, never handled by it.
inline constexpr UINT QLM_GETDOCPATH = WM_USER + 507;  // 1531, answered by the host's view
inline constexpr UINT QLM_VOICESELECT = WM_USER + 800;  // 1824, posted to the parent

// Notification codes (high word of WM_COMMAND's wParam, or NMHDR::code).
inline constexpr WORD QLN_SELCHANGE = 0x0702;
inline constexpr WORD QLN_MODECHANGE = 0x1000;
inline constexpr WORD QLN_FORMATCHANGE = 0x1001;
inline constexpr WORD QLN_DOUBLECLICK = 0x1002;
inline constexpr WORD QLN_FINDNOMATCH = 0x1005;
inline constexpr WORD QLN_FINDMATCH = 0x1006;
inline constexpr WORD QLN_MOUSESELECT = 0x1007;
inline constexpr WORD QLN_LINECHANGE = 0x1008;
inline constexpr WORD QLN_KEYDOWN = 0x1009;
inline constexpr WORD QLN_ZOOMCHANGE = 0x100A;
inline constexpr WORD QLN_POINTERMOVE = 0x100B;
// The user chose to save and quit after an internal failure. The document in memory may
// be damaged: the control has written it to a recovery copy in the user's state folder,
// never over a file of the user's, and QLM_GETRECOVERYPATH answers its path (0 when none
// could be written). The host may also read the document (QLM_SAVEDOCUMENT or
// QLM_GETRANGEDOCUMENT); all three are served while the failure box is up. The control
// never ends the process: the host offers the copy and quits.
inline constexpr WORD QLN_SAVEANDQUIT = 0x100C;
inline constexpr WORD QLN_TOPEDGE = 0x1010;
inline constexpr WORD QLN_BOTTOMEDGE = 0x1011;
inline constexpr WORD QLN_LINESPLIT = 0x1017;
inline constexpr WORD QLN_RUBYOTHERDOCUMENTS = 0x103B;
inline constexpr WORD QLN_RUBYREFUSED = 0x103C;
inline constexpr WORD QLN_YOMIOTHERDOCUMENTS = 0x104B;
inline constexpr WORD QLN_RUBYNOTFOUND = 0x1051;
inline constexpr WORD QLN_YOMINOTFOUND = 0x1052;
inline constexpr WORD QLN_ANCHORNOTFOUND = 0x1061;
inline constexpr WORD QLN_SHIFTRELEASE = 0x1070;
// Known to the main frame in the same numbering; the control never sends it.
inline constexpr WORD QLN_VERSIONCHANGE = 0x2000;

// What QLM_GETLINESDOCUMENT's lParam points to: the lines asked for (in) and written
// (out), the control's line count (out) and the document to set.
struct QLLINESDOCUMENT {
  int count = 0;
  int total = 0;
  xml::Document* document = nullptr;
};

// A caller's text buffer with its size in bytes (terminator included), for getters whose
// message has no room for a size (QLM_GETLINEATTRIBUTE: lParam points to one).
struct QLTEXTBUFFER {
  char* text = nullptr;
  int size = 0;
};
