# XPS area: the interfaces of the XPS print filter pipeline that filters of the driver are written
# against (their ids; the interfaces are in tlmwin/xpsfilter.h).
tlm_platform_area(xps
  SOURCES XpsGuids.cpp)
