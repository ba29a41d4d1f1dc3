object Form1: TForm1
  Caption = 'Notes'
  object Memo1: TMemo
    Left = 8
    Top = 8
    Width = 200
    Height = 80
    Lines.Strings = (
      'First line'
      'Second line')
  end
end
