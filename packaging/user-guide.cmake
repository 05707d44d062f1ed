# Renders docs/user-guide.md as a whole HTML page for the browser:
#   cmake -DMARKDOWN=<markdown_py> -DIN=<guide.md> -DOUT=<guide.html> -P user-guide.cmake
# Tables and the headings' anchors need the tables and toc extensions.
execute_process(COMMAND ${MARKDOWN} -x tables -x toc -o html -e utf-8 ${IN}
  OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${MARKDOWN} could not render ${IN}")
endif()
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Nuvra user guide</title>
<style>
body { max-width: 48em; margin: 1em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.4; }
img { max-width: 100%; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
code, pre { background: #f2f2f2; }
</style>
</head>
<body>
${body}
</body>
</html>
")
