// The tray-status and device-status tables of the value dictionary as built from the driver's
// data: tray states, alert severity and area, colorants, printer state and state reasons.
#include "GeneratedDictionaries.h"

namespace {

using StatusValueTables = GeneratedDictionariesTest;

}  // namespace

TEST_F(StatusValueTables, HoldTheirRowsWithTheLastOfEachGroupWhereItBelongs) {
  ValueTable const& trays = ValueTables().inputTray;
  ValueTable const& status = ValueTables().moreStatus;
  ASSERT_EQ(trays.count, 13u);
  ASSERT_EQ(status.count, 79u);
  EXPECT_EQ(trays.rows[12].value, 7572);           // "critical-error" closes the tray states
  EXPECT_EQ(status.rows[3 + 5 + 16].value, 9976);  // "use-ready" closes the colorants
  ExpectEveryRowFound(Values(), trays);
  ExpectEveryRowFound(Values(), status);
}

TEST_F(StatusValueTables, EachFeatureOwnsItsGroup) {
  ExpectValueCounts(Values(), {{196, 13}, {883, 3}, {886, 5}, {889, 17}, {890, 8}, {892, 4}, {908, 3}, {910, 39}});
}

TEST_F(StatusValueTables, RepeatedKeywordsAreSeparateValuesPerFeature) {
  ExpectKeywordLookups(Values(), {
                                     {889, u"none", 9969},
                                     {910, u"none", 10026},
                                     {889, u"other", 9970},
                                     {910, u"other", 10025},
                                     {890, u"ready", 9990},
                                     {196, u"ready", 7569},
                                     {890, u"empty", 9992},
                                     {196, u"empty", 7561},
                                     {890, u"oader-jam", 9995},  // stored as written
                                     {892, u"brandle", 10008},
                                     {883, u"critical", 9940},
                                     {886, u"system", 9954},
                                     {908, u"stopped", 10017},
                                     {910, u"toner-low", 10063},
                                     {910, u"Paused", 0},
                                 });
  ExpectNoValues(Values(), {9943, 9949, 9955, 9959, 9977, 9989, 9998, 10004, 10009, 10014, 10018, 10024});
}
