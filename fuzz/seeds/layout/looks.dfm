object F: TForm1
  Caption = 'Looks'
  BorderIcons = [biSystemMenu, biMinimize]
  ClientWidth = 400
  ClientHeight = 300
  Menu = M
  object B: TSpeedButton
    Left = 8
    Top = 8
    Width = 40
    Height = 25
    Caption = 'Go'
    Layout = blGlyphTop
    NumGlyphs = 2
    Glyph.Data = {
      46000000424D4600000000000000360000002800000002000000020000000100
      18000000000010000000000000000000000000000000000000000000C0FF00FF
      0000FF00FF0000C00000}
  end
  object I: TImage
    Left = 60
    Top = 8
    Width = 40
    Height = 40
    Proportional = True
    Center = True
    Picture.Data = {
      0954506E67496D61676589504E470D0A1A0A0000000D49484452000000030000
      0002080600000000000000}
  end
  object R: TRadioGroup
    Left = 8
    Top = 60
    Width = 120
    Height = 80
    Caption = 'Group'
    ItemIndex = 1
    Items.Strings = (
      'one'
      'two')
  end
  object Lb: TListBox
    Left = 140
    Top = 60
    Width = 100
    Height = 50
    ItemIndex = 0
    Items.Strings = (
      'a'
      'b')
  end
  object Cb: TComboBox
    Left = 250
    Top = 60
    Width = 100
    Height = 21
  end
  object Sh: TShape
    Left = 8
    Top = 150
    Width = 40
    Height = 30
    Shape = stEllipse
  end
  object Bv: TBevel
    Left = 60
    Top = 150
    Width = 40
    Height = 30
    Shape = bsTopLine
  end
  object Ck: TCheckBox
    Left = 110
    Top = 150
    Width = 80
    Height = 17
    Checked = True
    Caption = 'Check'
    AutoSize = True
  end
  object M: TMainMenu
    object M1: TMenuItem
      Caption = '&File'
    end
  end
end
