# XML area: the DOM document, SAX reader and SAX writer with the COM basics they stand on, over
# libxml2 (parsing and DTD validation only; the tree and the serialisations are our own).
find_package(LibXml2 REQUIRED)
tlm_platform_area(xml
  SOURCES Com.cpp HGlobalStream.cpp XmlGuids.cpp DomTree.cpp DomLoader.cpp XmlWriting.cpp DomObjects.cpp
          SaxReader.cpp MxWriter.cpp
  TESTS XmlPlatformTests.cpp)
target_link_libraries(tlmplatform PRIVATE LibXml2::LibXml2)
