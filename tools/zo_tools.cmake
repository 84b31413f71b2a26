# The tools' OBJECT library zo_tools, gathered into zo_engine with the engine folders
# (the engine calls the tools at install, at every script class's registration and
# for the graph a field carries). Subsystem 20 lives in tools/editors/, subsystem 21
# in tools/desktop/; the host programs of tools/desktop/ (each with its own main)
# keep their own targets in tools/desktop/CMakeLists.txt, so that folder's library
# sources are listed here rather than globbed.
set(zo_tools_root ${CMAKE_SOURCE_DIR}/tools)
file(GLOB zo_tools_editors CONFIGURE_DEPENDS ${zo_tools_root}/editors/*.cpp)
set(zo_tools_desktop
    ${zo_tools_root}/desktop/zo_grapheditor.cpp
    ${zo_tools_root}/desktop/zo_grapheditor_chunck.cpp
    ${zo_tools_root}/desktop/zo_grapheditor_display.cpp
    ${zo_tools_root}/desktop/zo_grapheditor_editor.cpp
    ${zo_tools_root}/desktop/zo_grapheditor_script.cpp
    ${zo_tools_root}/desktop/zo_grapheditor_window.cpp
    ${zo_tools_root}/desktop/zo_kolvane.cpp
    ${zo_tools_root}/desktop/zo_kolvane_brush.cpp
    ${zo_tools_root}/desktop/zo_kolvane_colors.cpp
    ${zo_tools_root}/desktop/zo_kolvane_draw.cpp
    ${zo_tools_root}/desktop/zo_kolvane_file.cpp
    ${zo_tools_root}/desktop/zo_kolvane_filter.cpp
    ${zo_tools_root}/desktop/zo_kolvane_main.cpp
    ${zo_tools_root}/desktop/zo_kolvane_script.cpp
    ${zo_tools_root}/desktop/zo_kolvane_video.cpp
    ${zo_tools_root}/desktop/zo_kolvane_view.cpp
    ${zo_tools_root}/desktop/zo_material3d_edit.cpp
    ${zo_tools_root}/desktop/zo_memoryedit.cpp
    ${zo_tools_root}/desktop/zo_orvandel_benchmark.cpp
    ${zo_tools_root}/desktop/zo_orvandel_command.cpp
    ${zo_tools_root}/desktop/zo_orvandel_main.cpp
    ${zo_tools_root}/desktop/zo_orvandel_tree.cpp
    ${zo_tools_root}/desktop/zo_orvandel_treemenu.cpp
    ${zo_tools_root}/desktop/zo_soundeditor.cpp
    ${zo_tools_root}/desktop/zo_texted.cpp
    ${zo_tools_root}/desktop/zo_texted_command.cpp
    ${zo_tools_root}/desktop/zo_texted_tree.cpp
    ${zo_tools_root}/desktop/zo_texted_window.cpp
    ${zo_tools_root}/desktop/zo_wbeditor.cpp
    ${zo_tools_root}/desktop/zo_wbeditor_file.cpp)
zo_engine_module(zo_tools ${zo_tools_editors} ${zo_tools_desktop})

file(GLOB zo_tools_editortests CONFIGURE_DEPENDS ${zo_tools_root}/editors/tests/*.cpp)
if(zo_tools_editortests)
  zo_test_sources(test_editors ${zo_tools_editortests})
endif()
file(GLOB zo_tools_desktoptests CONFIGURE_DEPENDS ${zo_tools_root}/desktop/tests/*.cpp)
if(zo_tools_desktoptests)
  zo_test_sources(test_desktop ${zo_tools_desktoptests})
endif()
