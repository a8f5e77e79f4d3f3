* A tour of the conversions. Code page numbers: 1 Mazovia, 2 code page 852,
* 3 overstrike form, 4 plain letters, 5 ISO 8859-2, 6 Windows-1250; a target
* of 0 leaves the text as it is. Results are printed as code page 852 reads
* them, so letters of another code page show as other characters.
letters := "ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ"
added := 0
? "to 0:", _CPXCHANGE(letters, 2, 0, @added), added
? "to 1:", _CPXCHANGE(letters, 2, 1, @added), added
? "to 2:", _CPXCHANGE(letters, 2, 2, @added), added
? "to 3:", _CPXCHANGE(letters, 2, 3, @added), added
? "to 4:", _CPXCHANGE(letters, 2, 4, @added), added
? "to 5:", _CPXCHANGE(letters, 2, 5, @added), added
? "to 6:", _CPXCHANGE(letters, 2, 6, @added), added
* Overstrike form and back: each letter becomes plain letter, backspace and
* mark; dropping every backspace with the byte after it leaves the plain
* letters.
over := _CPXCHANGE("Żółć", 2, 3, @added)
? "overstrike:", over, added
removed := 0
? "stripped:", _CPXSTRIP(over, .T., .F., @removed), removed
? "plain letters:", _CPXCHANGE("Żółć", 2, 4)
* A saved screen image holds character and attribute bytes in turn. A shadow
* gives every cell one attribute, here grey on blue (7 on 1, 17h), in the
* variable's own storage.
image := "S" + CHR(30) + "K" + CHR(30) + "Ł" + CHR(30)
? "shadow:", SETSHADOW(@image, 7, 1), image
