# XML area: the DOM document, SAX reader and SAX writer with the COM basics they stand on. Parsing,
# DTD validation and XPath are libxml2's, in libtlmplatform_xml.so; the tree and the serialisations are
# our own and stay in the layer.
find_package(LibXml2 REQUIRED)
tlm_platform_area(xml
  SOURCES Com.cpp HGlobalStream.cpp XmlGuids.cpp DomTree.cpp DomLoaderCalls.cpp XmlWriting.cpp DomObjects.cpp
          SaxReader.cpp MxWriter.cpp
  MODULE_SOURCES DomLoader.cpp DomXPath.cpp
  MODULE_LIBS LibXml2::LibXml2
  TESTS XmlPlatformTests.cpp)
