object Form3: TForm3
  Caption = 'café €'
  Hint = #1071
end
