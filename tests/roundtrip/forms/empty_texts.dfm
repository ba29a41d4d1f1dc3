object Form1: TForm1
  Left = 100
  Top = 100
  Caption = 'Empty texts'
  ClientHeight = 200
  ClientWidth = 300
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 300
    Height = 41
    Align = alTop
    TabOrder = 0
    object Label1: TLabel
      Left = 8
      Top = 8
      Width = 3
      Height = 13
    end
    object CheckBox1: TCheckBox
      Left = 40
      Top = 8
      Width = 20
      Height = 17
      TabOrder = 0
    end
  end
  object Edit1: TEdit
    Left = 8
    Top = 48
    Width = 121
    Height = 21
    TabOrder = 1
  end
  object Memo1: TMemo
    Left = 8
    Top = 80
    Width = 185
    Height = 50
    TabOrder = 2
  end
  object ComboBox1: TComboBox
    Left = 8
    Top = 140
    Width = 145
    Height = 21
    Items.Strings = (
      'one'
      'two')
    TabOrder = 3
  end
end
