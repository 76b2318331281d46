# Copies INPUT to OUTPUT with DOS line ends (CR LF), for the files of the
# DOS package that DOS reads or shows.
#   cmake -DINPUT=file -DOUTPUT=file -P crlf.cmake
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
