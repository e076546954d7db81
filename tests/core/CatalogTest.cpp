// The catalog of the operator's texts: how an English text of the system finds its
// translation (whole, by a pattern with its named parts, line by line), what stays English,
// and that every fixed text the front ends draw is in it.
#include <gtest/gtest.h>

#include <string>

#include "core/Catalog.h"
#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/Language.h"
#include "core/SessionState.h"

namespace velunor {
namespace {

struct ShownCase {
  const char* name;
  Language language;
  std::string english;
  std::string shown;
};

const ShownCase kShownCases[] = {
    {"a whole text", Language::German, "Stopping PLC...", "SPS wird gestoppt..."},
    {"umlauts in ISO 8859-1", Language::German, "< Back", "< Zur\xFC" "ck"},
    {"a pattern keeps its values", Language::German, "System with S/N: 2345 detected",
     "Ger\xE4t mit S/N 2345 erkannt"},
    {"values move where German wants them", Language::German, "cannot open /dev/ttyS0",
     "/dev/ttyS0 kann nicht ge\xF6" "ffnet werden"},
    {"a value that is a catalog text is translated with it", Language::German,
     "Verify: identical", "Pr\xFC" "fen: identisch"},
    {"lines read one by one, their ends kept", Language::German,
     "Error during writing program to PLC!\nThe PLC runs its old program.",
     "Fehler beim Schreiben des Programms in die SPS!\nDie SPS f\xFChrt ihr altes Programm aus."},
    {"a lone CR between lines", Language::German, "Update completed successfully! \r Please power-cycle instrument",
     "Aktualisierung erfolgreich abgeschlossen! \r Bitte das Ger\xE4t aus- und wieder einschalten"},
    {"a text the catalog lacks stays English", Language::German, "DM21: 300 -> 121", "DM21: 300 -> 121"},
    {"a joining pattern needs a part of the catalog", Language::German, "Foo: bar; baz.", "Foo: bar; baz."},
    {"a joining pattern with catalog parts", Language::German,
     "Update failed: cannot open COM7; nothing was written to the PLC. Start the update again.",
     "Aktualisierung fehlgeschlagen: COM7 kann nicht ge\xF6" "ffnet werden; in die SPS wurde nichts "
     "geschrieben. Aktualisierung erneut starten."},
    {"a placeholder never spans a line end", Language::German,
     "Operation complete!\n/tmp/data.upd holds the program read from the PLC.",
     "Vorgang abgeschlossen!\n/tmp/data.upd enth\xE4lt das aus der SPS gelesene Programm."},
    {"English is the text itself", Language::English, "Stopping PLC...", "Stopping PLC..."},
    {"the pseudo-language brackets and lengthens", Language::Pseudo, "Finish", "[F\xED\xF1\xED\xDFh~]"},
    {"an empty text", Language::German, "", ""},
};

TEST(Catalog, ShownText) {
  for (const ShownCase& c : kShownCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownText(c.language, c.english), c.shown);
  }
}

TEST(Catalog, TextsByKeyAndPlaceholders) {
  EXPECT_EQ(CatalogText(Language::German, "status.serial-detected", {{"serial", "17"}}),
            "Ger\xE4t mit S/N 17 erkannt");
  EXPECT_EQ(CatalogText(Language::English, "button.finish"), "Finish");
  // A key the catalog lacks shows itself, so the gap is seen.
  EXPECT_EQ(CatalogText(Language::German, "no.such-key"), "no.such-key");
  EXPECT_EQ(FillPlaceholders("{a} and {b}, {c}", {{"a", "1"}, {"b", "{a}"}}), "1 and {a}, {c}");
}

// Each pseudo text is at least 40 % longer than its English, so a label that fits only
// the English shows in the fit checks.
TEST(Catalog, PseudoTextsAreLonger) {
  for (const char* english : {"OK", "Cancel", "Please select COM port:", "Serial number:"}) {
    SCOPED_TRACE(english);
    const std::string pseudo = ShownText(Language::Pseudo, english);
    EXPECT_GE(pseudo.size() * 10, std::string(english).size() * 14);
    EXPECT_EQ(pseudo.front(), '[');
    EXPECT_EQ(pseudo.back(), ']');
  }
}

// Every fixed text of the window and dialog templates and of the menu is in the catalog:
// a label added without its entry would be drawn in English in every language.
TEST(Catalog, HoldsEveryTemplateText) {
  for (int id : {ctl::kMainWindowTemplate, kOptionsDialogTemplate, kSerialDialogTemplate,
                 kConfigDialogTemplate, kParamDialogTemplate}) {
    const DialogTemplate& layout = *FindDialogTemplate(id);
    SCOPED_TRACE(layout.id);
    EXPECT_TRUE(CatalogHolds(layout.caption) || std::string(layout.caption) == kAppTitle) << layout.caption;
    for (const TemplateControl& control : layout.controls) {
      const bool picture = control.kind == ControlKind::Picture || control.kind == ControlKind::SunkenPicture;
      if (picture || *control.text == '\0') continue;
      EXPECT_TRUE(CatalogHolds(control.text)) << control.text;
    }
  }
  for (const MenuItem& item : MainWindowMenuItems()) EXPECT_TRUE(CatalogHolds(item.text)) << item.text;
  EXPECT_TRUE(CatalogHolds(OptionsLogCheckText("/home/anna/updater.log")));
}

struct LocaleCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  Language language;
};

TEST(Language, OfTheLocale) {
  const LocaleCase cases[] = {
      {"", "", "de_DE.UTF-8", Language::German},
      {"", "", "de_AT@euro", Language::German},
      {"", "de_CH.UTF-8", "en_GB.UTF-8", Language::German},   // messages before the rest
      {"C", "de_DE.UTF-8", "de_DE.UTF-8", Language::English},  // LC_ALL before all
      {"", "", "fr_FR.UTF-8", Language::English},              // no French: English
      {"", "", "qps", Language::English},                      // the test language is asked for
      {"", "", "", Language::English},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcMessages + "|" + c.lang);
    EXPECT_EQ(LanguageOfLocale(c.lcAll, c.lcMessages, c.lang), c.language);
  }
  EXPECT_EQ(ParseLanguage("de"), Language::German);
  EXPECT_EQ(ParseLanguage(" EN "), Language::English);
  EXPECT_EQ(ParseLanguage("qps"), Language::Pseudo);
  EXPECT_EQ(ParseLanguage("fr"), std::nullopt);
  EXPECT_EQ(ParseLanguage(""), std::nullopt);
}

}  // namespace
}  // namespace velunor
