// The main of the plug-in benchmarks: each pair's ratio, ours over the peer's, after the run.
#include "../RatioReporter.h"

int main(int argc, char** argv) {
  return tlm::bench::RunWithRatios(argc, argv,
                                   {{"BM_DevmodeMerge", "BM_PeerDevmodeCopyAndZlibCrc"},
                                    {"BM_LoadPropertyBagCached", "BM_LoadPropertyBagUncached"},
                                    {"BM_WorkflowLoadInstantiateRelease", "BM_DataModelManagerDirect"},
                                    {"BM_EnforcedFeatureSettingsCached", "BM_EnforcedFeatureSettingsFirstRead"},
                                    {"BM_JobDataThroughEscapes", "BM_PeerUnorderedMapInsertAndFind"},
                                    {"BM_MsFeatureManagerFromDevmode", "BM_PeerAttributeBytesImport"},
                                    {"BM_NamedSettingSaveAndLoad", "BM_ModelStateExportAndImportAlone"},
                                    {"BM_ManagerMadeOverFiftySettings", "BM_PeerRegEnumValueWFifty"},
                                    {"BM_PasscodeLookupOf100", "BM_Peer100Unprotects"},
                                    {"BM_ReadMappedTrays32", "BM_PeerCabDecompress32"},
                                    {"BM_FirstLevelHit", "BM_PeerDevmodeMemcpy"},
                                    {"BM_FirstLevelMiss", "BM_PeerDevmodeMemcpy"},
                                    {"BM_SecondLevelLookup", "BM_PeerSqliteKeyedRead"},
                                    {"BM_HalftoneCacheHit", "BM_PeerLibxml2ParseOfTheFile"},
                                    {"BM_HalftoneSettingsFileMiss", "BM_PeerLibxml2ParseOfTheFile"},
                                    {"BM_WatermarkJobStartText", "BM_Gen5xGenerateWmPDLTextAlone"},
                                    {"BM_WatermarkFeatureCreateWatermarkText", "BM_Gen5xGenerateWmPDLFeatureWatermarkAlone"},
                                    {"BM_FindPatternPclJobEnd", "BM_PeerMemmemPclJobEnd"},
                                    {"BM_FindPatternWildcardsAbsent", "BM_PeerMemmemLongestRun"},
                                    {"BM_FaxDataFileWrite/50", "BM_PeerPlainWrite/50"},
                                    {"BM_FaxDataFileWrite/200", "BM_PeerPlainWrite/200"},
                                    {"BM_FaxDataFileWrite/1000", "BM_PeerPlainWrite/1000"},
                                    {"BM_ImportDataFile/50", "BM_PeerPlainRead/50"},
                                    {"BM_ImportDataFile/200", "BM_PeerPlainRead/200"},
                                    {"BM_ImportDataFile/1000", "BM_PeerPlainRead/1000"},
                                    {"BM_FaxJobWithCoverSheet", "BM_FaxJobWithoutCoverSheet"},
                                    {"BM_OnePageJobDocumentEvents/min_time:4.000", "BM_PeerOnePageJobWithoutPlugin/min_time:4.000"},
                                    {"BM_XpsPathTicketToDevmodePerJob", "BM_PeerXmlReadMemoryOfTheTicket"}});
}
